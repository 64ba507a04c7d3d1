#!/usr/bin/env bash
# Runs an end-to-end test program under Wine: starts the local resolver beside it
# (unless QV_E2E_RESOLVER=off) and stops it afterwards. Uses the caller's DISPLAY and
# WINEPREFIX, or makes a virtual display and a fresh prefix of its own.
#   run_e2e.sh TEST.exe [gtest arguments]
# QV_E2E_LOCALE runs the program under that Unix locale (C gives code page 1252).
# QV_E2E_DPI runs it in a fresh prefix whose screen has that DPI.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/lib.sh"

exe=$1
shift
work=$(mktemp -d /tmp/qv-e2e.XXXXXX)
resolver_pid=""
https_pid=""
own_prefix=""

cleanup() {
  [ -n "$resolver_pid" ] && kill "$resolver_pid" 2>/dev/null && wait "$resolver_pid" 2>/dev/null
  [ -n "$https_pid" ] && kill "$https_pid" 2>/dev/null && wait "$https_pid" 2>/dev/null
  qv_end_run "$own_prefix" "$work"
}
trap cleanup EXIT

qv_need_display || exit 1
if [ -n "${QV_E2E_DPI:-}" ]; then
  # The DPI is the prefix's: one of its own, whatever prefix the caller gave.
  qv_wine_prefix_at_dpi "$work/prefix" "$QV_E2E_DPI"
  own_prefix=1
elif [ -z "${WINEPREFIX:-}" ]; then
  qv_wine_prefix "$work/prefix"
  own_prefix=1
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export LC_ALL=${QV_E2E_LOCALE:-${LC_ALL:-zh_CN.UTF-8}}

if [ "${QV_E2E_RESOLVER:-on}" != off ]; then
  port=${QV_RESOLVER_PORT:?the build sets it from RESOLVER_BASE}
  log=$work/requests.jsonl
  : > "$log"
  "${QV_RESOLVER_PYTHON:-python3}" "$root/tools/resolver/resolver.py" --port "$port" --log "$log" \
    > "$work/resolver.out" 2> "$work/resolver.err" &
  resolver_pid=$!
  if ! qv_wait_for_line "$work/resolver.out" '^listening on' "$resolver_pid"; then
    echo "the local resolver did not start on port $port:" >&2
    cat "$work/resolver.err" >&2
    exit 1
  fi
  export QV_RESOLVER_LOG=$log
  # An https resolver beside it, its certificate from a test CA made for this run.
  if [ -n "${QV_HTTPS_RESOLVER_PORT:-}" ] && command -v openssl >/dev/null; then
    bash "$root/tools/resolver/make_test_certs.sh" "$work/certs" || exit 1
    : > "$work/https-requests.jsonl"
    "${QV_RESOLVER_PYTHON:-python3}" "$root/tools/resolver/resolver.py" --port "$QV_HTTPS_RESOLVER_PORT" \
      --log "$work/https-requests.jsonl" --https "$work/certs/server.pem" "$work/certs/server.key" \
      --https-other wrongname "$work/certs/wrongname.pem" \
      --https-other expired "$work/certs/expired.pem" --https-choice "$work/https-choice" \
      > "$work/https-resolver.out" 2> "$work/https-resolver.err" &
    https_pid=$!
    if ! qv_wait_for_line "$work/https-resolver.out" '^listening on' "$https_pid"; then
      echo "the https resolver did not start on port $QV_HTTPS_RESOLVER_PORT:" >&2
      cat "$work/https-resolver.err" >&2
      exit 1
    fi
    export QV_TEST_CA=$work/certs/ca.der QV_HTTPS_RESOLVER_LOG=$work/https-requests.jsonl \
      QV_HTTPS_CHOICE=$work/https-choice
  fi
else
  unset QV_RESOLVER_LOG
fi

wine "$exe" "$@"
status=$?
exit $status
