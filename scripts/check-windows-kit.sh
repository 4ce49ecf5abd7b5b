#!/usr/bin/env bash
# Checks that a Windows kit folder is complete as a till receives it: every
# DLL that a program or DLL of the kit imports is either in the kit or part of
# Windows itself, and the 64-bit kit needs none of the compiler's runtime DLLs
# (libgcc_s*, libstdc++*, libwinpthread*: linked into each module). The
# 32-bit kit carries those DLLs instead (see the top CMakeLists.txt).
# Usage: scripts/check-windows-kit.sh KIT_FOLDER win64|win32
set -euo pipefail
kit=$1
arch=$2
objdump=x86_64-w64-mingw32-objdump
# The DLLs of Windows the project's modules use.
system_dlls=" advapi32.dll bcrypt.dll crypt32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll
  oleaut32.dll rpcrt4.dll shell32.dll shlwapi.dll user32.dll ws2_32.dll "
failed=0
shopt -s nullglob nocaseglob
modules=("$kit"/*.dll "$kit"/*.exe)
[ ${#modules[@]} -gt 0 ] || { echo "check-windows-kit: no DLL or program in $kit" >&2; exit 1; }
for module in "${modules[@]}"; do
  while read -r dll; do
    lower=${dll,,}
    case "$lower" in
      libgcc_s*|libstdc++*|libwinpthread*)
        if [ "$arch" = win64 ]; then
          echo "check-windows-kit: $(basename "$module") imports the compiler's $dll" >&2
          failed=1
          continue
        fi ;;
    esac
    [[ "$system_dlls" == *" $lower "* ]] && continue
    [ -n "$(find "$kit" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
    echo "check-windows-kit: $(basename "$module") imports $dll, which the kit lacks" >&2
    failed=1
  done < <("$objdump" -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
exit $failed
