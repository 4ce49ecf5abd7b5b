#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
#
#   install-deps.sh          everything `make test` uses: the native build and
#                            its tests, the Windows build and wine, Chromium and
#                            Node for the page test of `ecf serve`
#   install-deps.sh --demo   only what building `ecf` and `ecf-printer` needs
#                            (`make demo`): a compiler, CMake and five libraries
#
# What only some tests use is tried last and is not required: without
# Chromium and Node the page test of `ecf serve` skips, without wine the
# Windows tests are built and not run, and each says why.
set -euo pipefail
mode=all
case "${1:-}" in
  "") ;;
  --demo) mode=demo ;;
  *) echo "usage: $0 [--demo]" >&2; exit 2 ;;
esac
# The driver, the simulated printer, the signer and `ecf`.
packages=(g++ cmake make pkg-config libpugixml-dev nlohmann-json3-dev libsqlite3-dev
          libcpp-httplib-dev libgcrypt20-dev)
if [ "$mode" = all ]; then
  packages+=(
          # The test suites and the benchmarks.
          libgtest-dev libgmock-dev libbenchmark-dev
          # The Windows build (make test-windows): MinGW-w64 for both
          # architectures, GoogleTest's sources, libgcrypt for MinGW, and what
          # unpacks and prepares the pugixml and SQLite sources (dpkg-dev,
          # tcl).
          g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest
          libgcrypt-mingw-w64-dev dpkg-dev tcl)
fi
# Free Pascal and Python run the tests of the bindings (bindings/). wine64
# runs the 64-bit Windows tests, through its own loader (the Makefile
# never uses the plain `wine` launcher, which picks the 32-bit loader whenever
# wine32 is installed).
optional=(wine64 chromium fp-compiler fp-units-fcl python3)
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
# apt-get source (the Windows build) needs the source lists of the release in
# use.
deb_src=/etc/apt/sources.list.d/zel01900-sources.sources
if [ "$mode" = all ] && ! grep -rqs '^Types: *deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  [ "$(id -u)" -ne 0 ] && sudo_tee="sudo tee" || sudo_tee="tee"
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" "$codename" | $sudo_tee "$deb_src" >/dev/null
  need_update=1
fi
# Node may come from elsewhere than Debian; any node on the PATH will do, and
# so will any npm (Debian packs it apart from Node).
command -v node >/dev/null 2>&1 || optional+=(nodejs)
command -v npm >/dev/null 2>&1 || optional+=(npm)
# The process holding one of the package locks, as "PID (command line)", from
# the kernel's table of file locks (apt and dpkg take fcntl locks); nothing
# when the locks are free.
lock_holder() {
  local lock inode pid
  for lock in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
              /var/cache/apt/archives/lock; do
    [ -e "$lock" ] || continue
    inode=$(stat -c %i "$lock")
    # /proc/locks: "1: POSIX  ADVISORY  WRITE 1234 fe:01:5678 0 EOF"; a
    # waiting lock's line has "->" after the number.
    pid=$(sed 's/ -> / /' /proc/locks 2>/dev/null |
          awk -v inode="$inode" '{ split($6, id, ":"); if (id[3] == inode) { print $5; exit } }')
    if [ -n "$pid" ]; then
      echo "$pid ($(tr '\0\n' '  ' < "/proc/$pid/cmdline" 2>/dev/null | cut -c1-100 | sed 's/ *$//'), lock $lock)"
      return
    fi
  done
}
# Another install (an unattended upgrade, a second make) may hold the package
# lock: apt waits for it up to ten minutes instead of failing at once, and
# this says first whom it waits for.
apt_get() {
  local holder
  holder=$(lock_holder)
  if [ -n "$holder" ]; then
    echo "install-deps: waiting (up to 10 minutes) for the package lock, held by process $holder"
  fi
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 "$@"
}
is_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
for p in "${packages[@]}"; do is_installed "$p" || missing+=("$p"); done
updated=0
if [ ${#missing[@]} -gt 0 ] || [ "${need_update:-0}" -eq 1 ]; then
  echo "Installing: ${missing[*]}"
  apt_get update -qq
  updated=1
  # The demo's few packages come without Debian's recommendations (manual
  # pages, extra tools), which the build does not use.
  light=()
  [ "$mode" = demo ] && light=(--no-install-recommends)
  [ ${#missing[@]} -eq 0 ] || apt_get install -y -qq "${light[@]}" "${missing[@]}"
fi
[ "$mode" = demo ] && exit 0
# 32-bit wine for the 32-bit Windows tests, from the i386 architecture, only
# where the machine runs 32-bit programs at all (some x86-64 kernels refuse
# them); elsewhere the i386 architecture is not added and those tests are
# built, not run.
if [ "$("$(dirname "$0")/runs-32bit.sh")" != yes ]; then
  echo "install-deps: this machine does not run 32-bit programs; wine32 is not installed and the 32-bit Windows tests will be built, not run"
elif ! is_installed wine32:i386; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo_cmd dpkg --add-architecture i386
    updated=0
  fi
  [ $updated -eq 1 ] || { apt_get update -qq || true; updated=1; }
  echo "Installing: wine32:i386"
  apt_get install -y -qq wine32:i386 ||
    echo "install-deps: wine32 could not be installed; the 32-bit Windows tests will not run" >&2
fi
for p in "${optional[@]}"; do
  is_installed "$p" && continue
  echo "Installing (optional): $p"
  [ $updated -eq 1 ] || { apt_get update -qq || true; updated=1; }
  apt_get install -y -qq --no-install-recommends "$p" ||
    echo "install-deps: $p could not be installed; the tests that need it will skip" >&2
done
# The OpenAPI validator that checks the description of `ecf serve`
# (tests/tools/openapi_test.cc), from the npm registry at the versions its lock
# file names, into tools/openapi-check/node_modules; again only when the lock
# file changed since the last install.
check_dir="$(cd "$(dirname "$0")/.." && pwd)/tools/openapi-check"
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "install-deps: node or npm is missing; the OpenAPI validation test of ecf serve will skip" >&2
elif [ ! "$check_dir/node_modules/.package-lock.json" -nt "$check_dir/package-lock.json" ]; then
  echo "Installing (optional): the OpenAPI validator (npm ci in tools/openapi-check)"
  timeout 600 npm ci --prefix "$check_dir" --no-audit --no-fund --loglevel=error ||
    echo "install-deps: npm ci in tools/openapi-check failed; the OpenAPI validation test of ecf serve will skip" >&2
fi
