#!/bin/sh
# Lists the DLLs an executable imports and fails on any that Windows does not ship.
# usage: check-imports.sh OBJDUMP EXE
set -eu
objdump=$1 exe=$2
[ -f "$exe" ] || { echo "no such executable: $exe" >&2; exit 1; }
allowed=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll comctl32.dll "
allowed="$allowed msvcrt.dll ws2_32.dll crypt32.dll secur32.dll bcrypt.dll normaliz.dll gdiplus.dll shlwapi.dll "
status=0
for dll in $("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
  lower=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
  case "$allowed" in
    *" $lower "*) echo "imports $dll" ;;
    *) echo "imports $dll: NOT a DLL that ships with Windows"; status=1 ;;
  esac
done
exit $status
