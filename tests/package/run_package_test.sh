#!/usr/bin/env bash
# The release zip as a user gets it: packed by scripts/package, unpacked into a fresh
# folder, the program started from there in a fresh prefix and ended from the tray.
#   run_package_test.sh E2E_TESTS.exe QUORVEX.exe
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/lib.sh"
driver=$1 exe=$2
work=$(mktemp -d /tmp/qv-package-test.XXXXXX)
trap 'qv_end_run 1 "$work"' EXIT

zip=$("$root/scripts/package" --exe "$exe" --out "$work/out" 2>/dev/null | tail -1)
[ -f "$zip" ] || { echo "scripts/package made no zip" >&2; exit 1; }
unzip -q "$zip" -d "$work/unpacked" || exit 1
folder=$(basename "$zip" .zip)
for file in Quorvex.exe README-zh.txt Quorvex.ini; do
  [ -s "$work/unpacked/$folder/$file" ] || { echo "the zip lacks $folder/$file" >&2; exit 1; }
done
cmp -s "$exe" "$work/unpacked/$folder/Quorvex.exe" || { echo "Quorvex.exe differs" >&2; exit 1; }
# Both texts open in Notepad as UTF-8: the mark first.
for file in README-zh.txt Quorvex.ini; do
  [ "$(head -c 3 "$work/unpacked/$folder/$file" | od -An -tx1 | tr -d ' ')" = efbbbf ] \
    || { echo "$file has no UTF-8 mark" >&2; exit 1; }
done

qv_need_display || exit 1
qv_wine_prefix "$work/prefix"
export QV_PROGRAM=$work/unpacked/$folder/Quorvex.exe
QV_E2E_RESOLVER=off bash "$root/tests/e2e/run_e2e.sh" "$driver" --gtest_filter='Package.*' \
  --gtest_also_run_disabled_tests
