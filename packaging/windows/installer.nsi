; The Windows installer of ZUV Unpacker, built by scripts/package.sh with makensis:
;   makensis -DVERSION=1.2.3 -DFILES=DIR -DICONS=DIR -DOUTFILE=FILE installer.nsi
; FILES holds what is installed (zuv.exe, zuv-unpacker.exe, zuv-package.ico, README.txt, LICENSE.txt)
; and the picture of the welcome page (welcome.bmp, 164 x 314), ICONS the program's icon. It installs
; for every user of the machine into Program Files\ZUV Unpacker (/D= sets another folder, /S installs
; without a window), adds a Start menu shortcut and an entry in the system's list of programs, and opens
; .zuv files with the window, with "Unpack here" in their menu.
; It asks nothing: each choice has a sound default.

!ifndef VERSION | FILES | ICONS | OUTFILE
  !error "VERSION, FILES, ICONS and OUTFILE must be defined"
!endif

Target amd64-unicode  ; a 64-bit installer for the 64-bit programs
ManifestDPIAware true
SetCompressor /SOLID lzma
SetDateSave off  ; the files get the time they are installed at, so that two builds give the same installer
RequestExecutionLevel admin

!define PRODUCT "ZUV Unpacker"
!define PUBLISHER "The ZUV Unpacker developers"
!define PROGID "ZuvUnpacker.Package"
!define CLASSES "Software\Classes"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define SHCNE_ASSOCCHANGED 0x08000000

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define MUI_ICON "${ICONS}\program_icon.ico"
!define MUI_UNICON "${ICONS}\program_icon.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${FILES}\welcome.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${FILES}\welcome.bmp"
!define MUI_WELCOMEPAGE_TITLE "Welcome to ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} lists what a .zuv package holds and unpacks it into a folder.$\r$\n$\r$\nSetup installs the window and the command-line tool zuv into this folder:$\r$\n$\r$\n      $INSTDIR$\r$\n$\r$\nIt adds ${PRODUCT} to the Start menu and opens .zuv files with it, with $\"Unpack here$\" in their menu in Explorer.$\r$\n$\r$\nClick Install to start."
!define MUI_PAGE_CUSTOMFUNCTION_SHOW WelcomeShow
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The welcome page starts the installation itself: its button says Install.
Function WelcomeShow
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:&Install"
FunctionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "${FILES}\zuv-unpacker.exe"
  File "${FILES}\zuv.exe"
  File "${FILES}\zuv-package.ico"
  File "${FILES}\README.txt"
  File "${FILES}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\zuv-unpacker.exe" "" "$INSTDIR\zuv-unpacker.exe" 0 SW_SHOWNORMAL "" \
    "List and unpack .zuv packages"

  ; The type of a .zuv file and what Explorer offers for it.
  WriteRegStr HKLM "${CLASSES}\${PROGID}" "" "ZUV package"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\zuv-package.ico"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\shell" "" "open"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\zuv-unpacker.exe" "%1"'
  WriteRegStr HKLM "${CLASSES}\${PROGID}\shell\unpackhere" "" "Unpack here"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\shell\unpackhere\command" "" \
    '"$INSTDIR\zuv-unpacker.exe" --unpack-here "%1"'
  WriteRegStr HKLM "${CLASSES}\.zuv" "" "${PROGID}"
  WriteRegStr HKLM "${CLASSES}\.zuv" "Content Type" "application/x-zuv"
  WriteRegStr HKLM "${CLASSES}\.zuv\OpenWithProgids" "${PROGID}" ""
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  ; The entry in the system's list of programs.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zuv-unpacker.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\zuv-unpacker.exe"
  Delete "$INSTDIR\zuv.exe"
  Delete "$INSTDIR\zuv-package.ico"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; only when empty: files of the user's stay
  Delete "${SHORTCUT}"

  ; .zuv is left to another program that took it over since; only our own entries go.
  ReadRegStr $0 HKLM "${CLASSES}\.zuv" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue HKLM "${CLASSES}\.zuv" ""
    DeleteRegValue HKLM "${CLASSES}\.zuv" "Content Type"
  ${EndIf}
  DeleteRegValue HKLM "${CLASSES}\.zuv\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKLM "${CLASSES}\.zuv\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "${CLASSES}\.zuv"
  DeleteRegKey HKLM "${CLASSES}\${PROGID}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
