#!/usr/bin/env bash
# Runs a program as a host of the driver on folders of its own, so that it
# runs beside any other: a fresh host folder (the driver's debug log, the
# simulated printer's paper tape bobina.txt) holding the system folder
# (IBMFI32.INI, the printer's memory) and the fiscal menu's folder, named to
# the driver by ZEL_HOST_DIR, ZEL_SYSTEM_DIR and ZEL_MENUFISCAL_DIR. The
# folder is removed after a run that succeeded and kept, and named, after one
# that did not. Usage: with_host_folders.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
home=$(mktemp -d "${TMPDIR:-/tmp}/zel01900-host-XXXXXX")
mkdir "$home/system" "$home/MenuFiscal"
# The vendor library's settings: its result folder, the printer model and
# where the simulated printer prints its paper tape.
printf '[IBMFI32]\r\nPath=%s\r\nImpressora=1\r\nBobina=%s\r\n' "$home" "$home/bobina.txt" \
  >"$home/system/IBMFI32.INI"
export ZEL_HOST_DIR="$home" ZEL_SYSTEM_DIR="$home/system" ZEL_MENUFISCAL_DIR="$home/MenuFiscal"
status=0
"$@" || status=$?
if [ "$status" -eq 0 ]; then
  rm -rf "$home"
else
  echo "with_host_folders: $1 ended with status $status; its host folder is kept: $home" >&2
fi
exit "$status"
