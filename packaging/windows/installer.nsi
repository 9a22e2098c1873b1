; The Windows installer of ZUV Unpacker, built by scripts/package.sh with makensis:
;   makensis -DVERSION=1.2.3 -DVERSION_NUMBERS=1.2.3.0 -DFILES=DIR -DICONS=DIR -DOUTFILE=FILE installer.nsi
; VERSION is the version as people read it (1.2.3, or 1.2.3+git20261217.abcdef0 between releases),
; VERSION_NUMBERS its four numbers. FILES holds what is installed (zuv.exe, zuv-unpacker.exe,
; zuv-package.ico, README.txt, LICENSE.txt) and the picture of the welcome page (welcome.bmp, 164 x 314),
; ICONS the program's icon. It installs for every user of the machine into Program Files\ZUV Unpacker,
; or into the folder of an earlier install (/D= sets another folder, /S installs without a window,
; /NOPATH leaves PATH alone), adds a Start menu shortcut, an entry in the system's list of programs and
; the window in "Default apps", opens .zuv files with the window, with "Unpack here" in their menu, and
; puts the folder on the system PATH (a choice on the components page, on by default).
;
; What stands already: a running ZUV Unpacker of the folders concerned is closed after asking (a silent
; install fails instead, exit code 2, and changes nothing), and an earlier install, in this folder or
; another, is removed by its own uninstaller first, so that nothing of it stays behind or unlisted.
!ifndef VERSION | VERSION_NUMBERS | FILES | ICONS | OUTFILE
  !error "VERSION, VERSION_NUMBERS, FILES, ICONS and OUTFILE must be defined"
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
!define CAPABILITIES_KEY "Software\${PRODUCT}\Capabilities"
!define APPLICATION_KEY "${CLASSES}\Applications\zuv-unpacker.exe"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define WINDOW_CLASS "TForm1"  ; the class of the window's main window
!define SHCNE_ASSOCCHANGED 0x08000000

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"  ; an earlier install's folder, where there is one
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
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
!include WordFunc.nsh
!include Sections.nsh
!include WinMessages.nsh

!define MUI_ICON "${ICONS}\program_icon.ico"
!define MUI_UNICON "${ICONS}\program_icon.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${FILES}\welcome.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${FILES}\welcome.bmp"
!define MUI_WELCOMEPAGE_TITLE "Welcome to ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} lists what a .zuv package holds and unpacks it into a folder.$\r$\n$\r$\nSetup installs the window and the command-line tool zuv into this folder:$\r$\n$\r$\n      $INSTDIR$\r$\n$\r$\nIt adds ${PRODUCT} to the Start menu and opens .zuv files with it, with $\"Unpack here$\" in their menu in Explorer.$\r$\n$\r$\nClick Next to choose what Setup does."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CloseRunningWindow
!insertmacro MUI_PAGE_WELCOME
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE un.CloseRunningWindow
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var EarlierFolder  ; the folder of an earlier install, from its entry in the list of programs
Var Busy           ; 1 when a program of ours runs from $INSTDIR or $EarlierFolder

; The steps that the installer and the uninstaller share, defined once for each ("" and "un.").
!macro RUNNING_PROGRAM_FUNCTIONS prefix
  ; Sets $Busy when the program $R1 runs: Windows refuses to open a running program's file for writing.
  Function ${prefix}CheckProgram
    ${If} ${FileExists} "$R1"
      ClearErrors
      FileOpen $R2 "$R1" a
      ${If} ${Errors}
        StrCpy $Busy 1
      ${Else}
        FileClose $R2
      ${EndIf}
    ${EndIf}
  FunctionEnd

  ; Sets $Busy when zuv-unpacker.exe or zuv.exe in the folder $R0 runs.
  Function ${prefix}CheckFolder
    ${If} $R0 != ""
      StrCpy $R1 "$R0\zuv-unpacker.exe"
      Call ${prefix}CheckProgram
      StrCpy $R1 "$R0\zuv.exe"
      Call ${prefix}CheckProgram
    ${EndIf}
  FunctionEnd

  Function ${prefix}CheckRunning
    StrCpy $Busy 0
    StrCpy $R0 $INSTDIR
    Call ${prefix}CheckFolder
    StrCpy $R0 $EarlierFolder
    Call ${prefix}CheckFolder
  FunctionEnd

  ; Asks every main window of the zuv-unpacker.exe in $R0 to close, as its close button would (a
  ; window that is unpacking closes when the unpack has ended). Windows of the same class that
  ; other programs own are left alone.
  Function ${prefix}CloseWindowsOf
    ${If} $R0 == ""
      Return
    ${EndIf}
    StrCpy $R3 0
    ${Do}
      FindWindow $R3 "${WINDOW_CLASS}" "" 0 $R3
      ${If} $R3 == 0
        ${Break}
      ${EndIf}
      System::Call 'user32::GetWindowThreadProcessId(p R3, *i 0 R4)'
      System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i R4) p .R5'  ; PROCESS_QUERY_LIMITED_INFORMATION
      ${If} $R5 P<> 0
        System::Call 'kernel32::QueryFullProcessImageNameW(p R5, i 0, w .R6, *i ${NSIS_MAX_STRLEN})'
        System::Call 'kernel32::CloseHandle(p R5)'
        ${If} $R6 == "$R0\zuv-unpacker.exe"
          System::Call 'user32::PostMessageW(p R3, i ${WM_CLOSE}, p 0, p 0)'
        ${EndIf}
      ${EndIf}
    ${Loop}
  FunctionEnd

  ; Before anything changes: a program of ours that runs from a folder concerned is closed once the
  ; user agrees; a silent run, or a user who declines, ends Setup with exit code 2.
  Function ${prefix}CloseRunningWindow
    ${Do}
      Call ${prefix}CheckRunning
      ${If} $Busy == 0
        Return
      ${EndIf}
      MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is running.$\r$\n$\r$\nSetup closes it to go on. Click OK to close it now, or Cancel to leave Setup and change nothing." /SD IDCANCEL IDOK close
      SetErrorLevel 2
      Quit
      close:
      StrCpy $R0 $INSTDIR
      Call ${prefix}CloseWindowsOf
      StrCpy $R0 $EarlierFolder
      Call ${prefix}CloseWindowsOf
      ; Up to 10 seconds for the windows to end.
      ${For} $R7 1 40
        Sleep 250
        Call ${prefix}CheckRunning
        ${If} $Busy == 0
          Return
        ${EndIf}
      ${Next}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} or zuv.exe is still running (an unpack may still be under way, or zuv.exe runs in a console).$\r$\n$\r$\nEnd it, then click Retry; Cancel leaves Setup and changes nothing." /SD IDCANCEL IDRETRY retry
      SetErrorLevel 2
      Quit
      retry:
    ${Loop}
  FunctionEnd
!macroend
!insertmacro RUNNING_PROGRAM_FUNCTIONS ""
!insertmacro RUNNING_PROGRAM_FUNCTIONS "un."

; PATH_EDIT add|remove: puts $INSTDIR on the system PATH once, or takes every copy of it off, and tells
; running programs (Explorer, which starts new consoles) that the environment changed. A PATH that
; cannot be read whole (longer than Setup's strings) is left as it is, with a line in the details:
; written back cut, it would lose folders.
!macro PATH_EDIT action
  ClearErrors
  ReadRegStr $R0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $R2 "$R0$INSTDIR"
  IntOp $R2 $R2 + 4
  ${If} ${Errors}
  ${OrIf} $R2 > ${NSIS_MAX_STRLEN}
    DetailPrint "The system PATH is too long for Setup to change: $INSTDIR stays as it is there."
  ${Else}
    ${WordReplace} ";$R0;" ";$INSTDIR;" ";" "+" $R1
    ${WordReplace} "$R1" ";;" ";" "+" $R1
    !if "${action}" == "add"
      StrCpy $R1 "$R1$INSTDIR"
    !else
      StrCpy $R1 $R1 -1
    !endif
    StrCpy $R1 $R1 "" 1  ; the ";" put in front
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$R1"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
!macroend

Section "${PRODUCT}" SectionProgram
  SectionIn RO
  ; An earlier install, here or in another folder, is taken away by its own uninstaller, which knows
  ; what it put there; run in place (_?=), it is waited for, and left for this install to replace.
  ${If} $EarlierFolder != ""
  ${AndIf} ${FileExists} "$EarlierFolder\uninstall.exe"
    DetailPrint "Removing the earlier install in $EarlierFolder"
    ExecWait '"$EarlierFolder\uninstall.exe" /S _?=$EarlierFolder'
    Delete "$EarlierFolder\uninstall.exe"
    RMDir "$EarlierFolder"
  ${EndIf}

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

  ; The window in "Default apps" and in Explorer's "Open with" list.
  WriteRegStr HKLM "${CAPABILITIES_KEY}" "ApplicationName" "${PRODUCT}"
  WriteRegStr HKLM "${CAPABILITIES_KEY}" "ApplicationDescription" "Lists and unpacks .zuv packages"
  WriteRegStr HKLM "${CAPABILITIES_KEY}\FileAssociations" ".zuv" "${PROGID}"
  WriteRegStr HKLM "Software\RegisteredApplications" "${PRODUCT}" "${CAPABILITIES_KEY}"
  WriteRegStr HKLM "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKLM "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\zuv-package.ico"
  WriteRegStr HKLM "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\zuv-unpacker.exe" "%1"'
  WriteRegStr HKLM "${APPLICATION_KEY}\SupportedTypes" ".zuv" ""
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  ; The entry in the system's list of programs.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zuv-unpacker.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://zuv-unpacker.org/"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\README.txt"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Add the folder to PATH, for zuv in any console" SectionPath
  !insertmacro PATH_EDIT add
SectionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
  ReadRegStr $EarlierFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/NOPATH" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SectionPath}
  ${EndIf}
  ; Pages, and so their checks, are skipped in a silent install.
  ${If} ${Silent}
    Call CloseRunningWindow
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
  StrCpy $EarlierFolder ""
  ${If} ${Silent}
    Call un.CloseRunningWindow
  ${EndIf}
FunctionEnd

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
  DeleteRegKey HKLM "${APPLICATION_KEY}"
  DeleteRegValue HKLM "Software\RegisteredApplications" "${PRODUCT}"
  DeleteRegKey HKLM "Software\${PRODUCT}"
  !insertmacro PATH_EDIT remove
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
