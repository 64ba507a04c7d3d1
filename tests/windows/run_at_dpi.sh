#!/usr/bin/env bash
# Runs a Windows-side test program under Wine in a fresh prefix whose screen has the
# given DPI, on the caller's display or a virtual one of its own. The program learns
# the DPI it is meant for from QV_EXPECT_DPI.
#   run_at_dpi.sh DPI TEST.exe [arguments]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/lib.sh"

dpi=$1
exe=$2
shift 2
work=$(mktemp -d /tmp/qv-dpi.XXXXXX)
own_xvfb=""
cleanup() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  [ -n "$own_xvfb" ] && kill "$QV_XVFB_PID" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  qv_start_xvfb || exit 1
  own_xvfb=1
fi
qv_wine_prefix_at_dpi "$work/prefix" "$dpi"
export QV_EXPECT_DPI=$dpi
wine "$exe" "$@"
