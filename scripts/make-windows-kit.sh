#!/usr/bin/env bash
# Makes the Windows kit of one architecture: a zip with what a till needs.
#   scripts/make-windows-kit.sh BIN_FOLDER win64|win32 OUTPUT.zip
# The zip holds one folder, named after it (zel01900-VERSION-ARCH), with:
#   Zel01900.dll and the DLLs it loads at its start (the project's layers,
#     and on 32-bit Windows the compiler's runtime DLLs they share), found by
#     following the import tables from the kit's programs and DLLs;
#   sign_bema.dll, the signing library;
#   IBMFI32.dll, the simulated printer, and a sample IBMFI32.INI for it (a
#     till uses its printer maker's DLL and INI);
#   ecf.exe and ecf-printer.exe;
#   include/zel01900/zel01900_c.h, bindings/ (when the source has it) and
#     windows-integration.md.
# Fails when a program or DLL of the kit needs a DLL that is neither in the
# kit nor part of Windows (scripts/check-windows-kit.sh).
set -euo pipefail
bin=$(cd "$1" && pwd)
arch=$2
out=$3
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(zel01900 VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name="zel01900-$version-$arch"
objdump=x86_64-w64-mingw32-objdump
imports() { "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
stage=$(mktemp -d "$(dirname "$out")/kit.XXXXXX")
trap 'rm -rf "$stage"' EXIT
kit="$stage/$name"
mkdir -p "$kit/include/zel01900"

# The kit's own programs and DLLs, then every DLL of the build they import,
# and those DLLs' imports in turn.
queue=(Zel01900.dll sign_bema.dll IBMFI32.dll ecf.exe ecf-printer.exe)
declare -A seen=()
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  key=${file,,}
  [ -n "${seen[$key]:-}" ] && continue
  seen[$key]=1
  [ -f "$bin/$file" ] || { echo "make-windows-kit: $bin/$file is missing" >&2; exit 1; }
  cp "$bin/$file" "$kit/"
  while read -r dll; do
    # Import tables name DLLs in any case; the build's files are looked up
    # without regard to it.
    match=$(cd "$bin" && find . -maxdepth 1 -iname "$dll" -printf '%f\n' | head -1)
    [ -n "$match" ] && queue+=("$match")
  done < <(imports "$bin/$file")
done

# The sample setting of the simulated printer: the vendor library's result
# folder (Path), the printer switched on for the driver (Impressora=1), its
# memory and tape in the system folder beside the INI (Memoria and Bobina
# empty), and the identity of a demonstration shop.
printf '%s\r\n' \
  '[Sistema]' \
  'Path=C:\Zel01900\' \
  'Impressora=1' \
  '' \
  '[Emulador]' \
  'Memoria=' \
  'Bobina=' \
  'NumeroSerie=IB010900000000000001' \
  'NumeroECF=1' \
  'Cabecalho1=EMPRESA DEMONSTRACAO LTDA' \
  'Cabecalho2=RUA DAS FLORES, 100 - CENTRO' \
  'Cabecalho3=SAO PAULO - SP' \
  'CNPJ=11.222.333/0001-81' \
  'IE=111.111.111.111' \
  'IM=' \
  'Aliquotas=T1800;T1200;T0700;T2500;S0500' \
  'DeslocamentoRelogio=0' \
  'Desligada=0' \
  'Papel=normal' \
  'Falhas=' >"$kit/IBMFI32.INI"

cp "$root/include/zel01900/zel01900_c.h" "$kit/include/zel01900/"
cp "$root/docs/windows-integration.md" "$kit/windows-integration.md"
[ -d "$root/bindings" ] && cp -r "$root/bindings" "$kit/bindings"

"$root/scripts/check-windows-kit.sh" "$kit" "$arch"
rm -f "$out"
(cd "$stage" && cmake -E tar cf "$out" --format=zip "$name")
echo "make-windows-kit: $out ($(ls "$kit" | grep -ci '\.dll$') DLLs, $(ls "$kit" | grep -ci '\.exe$') programs)"
