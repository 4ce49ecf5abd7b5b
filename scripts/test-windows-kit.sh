#!/usr/bin/env bash
# Unpacks a Windows kit into an empty folder and runs a till's sale from
# there under wine, with nothing but the kit and the C host of the tests
# (tests/windows/c_client.c) copied beside its DLLs: the driver, the printer's
# DLL and every DLL they need must come from the kit. Also starts the kit's
# ecf.exe. Usage:
#   scripts/test-windows-kit.sh KIT.zip win64|win32 C_CLIENT.exe WINE_RUN LOADER
# WINE_RUN is scripts/wine-run.sh, LOADER wine's loader for the architecture.
# Exits 77 (the test's skip code) when the loader is missing.
set -euo pipefail
zip=$1
arch=$2
client=$3
wine_run=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
loader=$5
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$loader" ] || { echo "test-windows-kit: wine's loader $loader is not installed"; exit 77; }
[ -f "$zip" ] || { echo "test-windows-kit: no kit $zip" >&2; exit 1; }
# Nothing of the build's own environment points the driver elsewhere.
unset ZEL_SYSTEM_DIR ZEL_HOST_DIR ZEL_MENUFISCAL_DIR ZEL_BUILD_BIN
work=$(mktemp -d "$(dirname "$zip")/kit-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
kits=("$work"/zel01900-*-"$arch")
[ ${#kits[@]} -eq 1 ] && [ -d "${kits[0]}" ] || { echo "test-windows-kit: $zip holds no zel01900-*-$arch folder" >&2; exit 1; }
kit=${kits[0]}
for file in Zel01900.dll IBMFI32.dll IBMFI32.INI sign_bema.dll ecf.exe ecf-printer.exe \
            include/zel01900/zel01900_c.h windows-integration.md; do
  [ -f "$kit/$file" ] || { echo "test-windows-kit: the kit lacks $file" >&2; exit 1; }
done
"$here/check-windows-kit.sh" "$kit" "$arch"
# The check itself refuses a kit that lacks one of the driver's DLLs.
mkdir "$work/incomplete"
cp "$kit"/*.dll "$kit"/*.exe "$work/incomplete/"
rm "$work/incomplete/zel_runtime.dll"
if "$here/check-windows-kit.sh" "$work/incomplete" "$arch" 2>/dev/null; then
  echo "test-windows-kit: check-windows-kit.sh accepted a kit without zel_runtime.dll" >&2
  exit 1
fi
cp "$client" "$kit/"
cd "$kit"
status=0
output=$("$wine_run" "$loader" "./$(basename "$client")" till 2>&1) || status=$?
echo "$output"
[ $status -eq 0 ] || { echo "test-windows-kit: the sale from the kit failed (status $status)" >&2; exit 1; }
grep -q '^c_client: printer setting from .*IBMFI32.INI' <<<"$output" ||
  { echo "test-windows-kit: the client did not use the kit's IBMFI32.INI" >&2; exit 1; }
grep -q '^c_client: ok' <<<"$output" || { echo "test-windows-kit: no ok from the client" >&2; exit 1; }
output=$("$wine_run" "$loader" ./ecf.exe --version 2>&1) || { echo "$output"; echo "test-windows-kit: ecf.exe does not start from the kit" >&2; exit 1; }
echo "ecf.exe --version: $output"
version=${kit##*/zel01900-}
version=${version%-"$arch"}
grep -qF "$version" <<<"$output" || { echo "test-windows-kit: ecf.exe is not version $version" >&2; exit 1; }
echo "test-windows-kit: the $arch kit runs a sale on its own"
