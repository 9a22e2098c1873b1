# check_system_dlls PROGRAM...: each Windows program is one file that imports the system's own DLLs and
# nothing else, so that it runs from any folder. Prints each program's imports; fails on any other DLL.
# Sourced by windows-test.sh and package.sh, so that both hold the programs to the same list.
check_system_dlls() {
  local allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|ole32|oleaut32|oleacc|windowscodecs|msvcrt|ws2_32|bcrypt|shlwapi)\.dll$'
  local program dll imports
  for program in "$@"; do
    echo "== $(basename "$program") imports:"
    imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
    printf '  %s\n' $imports
    for dll in $imports; do
      if ! echo "$dll" | tr '[:upper:]' '[:lower:]' | grep -qE "$allowed"; then
        echo "$(basename "$program") imports $dll, which is no system DLL" >&2
        return 1
      fi
    done
  done
}
