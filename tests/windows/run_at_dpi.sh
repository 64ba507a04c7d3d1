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
# The prefix is always this script's own.
trap 'qv_end_run own "$work"' EXIT

qv_need_display || exit 1
qv_wine_prefix_at_dpi "$work/prefix" "$dpi"
export QV_EXPECT_DPI=$dpi
wine "$exe" "$@"
