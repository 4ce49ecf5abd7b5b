#!/usr/bin/env bash
# Builds sale_test.pas with Free Pascal and runs it on host folders of its
# own. Exit status 77 (the test is skipped), with the reason, where Free
# Pascal or its JSON unit is missing.
# Usage: run_sale_test.sh OUTPUT_DIR DRIVER_LIBRARY_DIR TESTDATA_DIR
set -euo pipefail
out=$1
libdir=$2
testdata=$3
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v fpc >/dev/null 2>&1; then
  echo "skipped: Free Pascal (fpc, Debian package fp-compiler) is not installed"
  exit 77
fi
mkdir -p "$out"
# Warnings are errors, as for the rest of the project. The driver is linked
# by name (-lzel01900) from its build folder, which the program keeps as its
# run path.
if ! fpc -Sew -FU"$out" -FE"$out" -Fu"$here" -Fl"$libdir" -k-rpath="$libdir" \
    -o"$out/sale_test" "$here/sale_test.pas" >"$out/fpc.log" 2>&1; then
  if grep -q "Can't find unit fpjson" "$out/fpc.log"; then
    echo "skipped: Free Pascal's JSON unit fpjson (Debian package fp-units-fcl) is not installed"
    exit 77
  fi
  cat "$out/fpc.log"
  exit 1
fi
exec "$here/../with_host_folders.sh" "$out/sale_test" "$testdata"
