# Shared set-up for the scripts: packages, builds, the virtual display and Wine.
# Sourced, not run.

QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

qv_log() { printf '== %s\n' "$*" >&2; }

# Installs the Debian packages that are missing (root on a fresh machine).
qv_ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  qv_log "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  if [ -z "${QV_APT_UPDATED:-}" ]; then
    $sudo apt-get update -qq >/dev/null || $sudo apt-get update
    QV_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
    || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

QV_BUILD_PACKAGES=(cmake ninja-build g++ python3 libgtest-dev googletest libbenchmark-dev)
QV_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 fonts-wine xvfb xauth fonts-wqy-microhei locales zip unzip openssl)

# Configure and build one preset.
qv_build() {
  local preset=$1
  (cd "$QV_ROOT" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset")
}

# A virtual X display unless one is given; sets DISPLAY and QV_XVFB_PID.
qv_start_xvfb() {
  local n
  for n in $(seq 91 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    QV_XVFB_PID=$!
    local i
    for i in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      sleep 0.1
    done
    kill "$QV_XVFB_PID" 2>/dev/null
  done
  echo "could not start Xvfb" >&2
  return 1
}

# A virtual display unless the caller gave one; QV_OWN_XVFB is set when it is ours,
# for qv_end_run to stop.
qv_need_display() {
  QV_OWN_XVFB=""
  [ -n "${DISPLAY:-}" ] && return 0
  qv_start_xvfb || return 1
  QV_OWN_XVFB=1
}

# Ends what a runner started for itself: Wine in a prefix of its own (when the first
# argument is not empty), the display of qv_need_display, and the work folder.
qv_end_run() {
  local own_prefix=$1 work=$2
  if [ -n "$own_prefix" ]; then
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
  fi
  [ -n "${QV_OWN_XVFB:-}" ] && kill "$QV_XVFB_PID" 2>/dev/null
  rm -rf "$work"
}

# A Wine prefix in code page 936 with no installer dialogs waiting on the network:
# the one given (made when it is new) or a fresh one; sets WINEPREFIX.
qv_wine_prefix() {
  export WINEPREFIX=${1:-$(mktemp -d /tmp/qv-wine.XXXXXX)}
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export LC_ALL=${LC_ALL_FOR_WINE:-zh_CN.UTF-8}
  qv_ensure_locale zh_CN.UTF-8
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || wine64 wineboot -i >/dev/null 2>&1
  wineserver -w 2>/dev/null || true
  # The glyphs of the caption buttons, which Debian's Wine does not find on its own.
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
}

# A fresh prefix (as qv_wine_prefix) whose screen has the given DPI: LogPixels is
# read when a process starts, so it is set before anything runs in it.
qv_wine_prefix_at_dpi() {
  local dir=$1 dpi=$2
  qv_wine_prefix "$dir"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w 2>/dev/null || true
}

# Waits up to 10 s for a line matching the pattern in the file, while the process
# (when given) lives.
qv_wait_for_line() {
  local file=$1 pattern=$2 pid=${3:-}
  local i
  for i in $(seq 1 100); do
    grep -q "$pattern" "$file" 2>/dev/null && return 0
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      grep -q "$pattern" "$file" 2>/dev/null
      return
    fi
    sleep 0.1
  done
  return 1
}

qv_ensure_locale() {
  local want=$1
  locale -a 2>/dev/null | grep -qi "^${want%%.*}.utf-\?8$" && return 0
  qv_ensure_packages locales
  sed -i "s/^# *\(${want} UTF-8\)/\1/" /etc/locale.gen 2>/dev/null
  grep -q "^${want} UTF-8" /etc/locale.gen || echo "${want} UTF-8" >> /etc/locale.gen
  locale-gen >/dev/null 2>&1 || true
}
