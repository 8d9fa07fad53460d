#!/usr/bin/env bash
# Installs the build into a scratch prefix as `cmake --install --strip` does,
# checks the layout and the split debug info, and starts the installed
# program offscreen, with a scratch home so no user's settings are touched.
# Usage: install_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
appid=$2
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

prefix=$scratch/usr
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

for file in bin/kx90 bin/q9sim share/kx90/kx90.cbf \
  "share/applications/$appid.desktop" "share/metainfo/$appid.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$appid.svg" \
  share/man/man1/kx90.1.gz share/man/man1/q9sim.1.gz share/doc/kx90/copyright; do
  [ -s "$prefix/$file" ] || fail "not installed: $file"
done
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/$appid.png"
  [ -s "$icon" ] || fail "not installed: $icon"
done

# Stripped, with the debug info where gdb finds it by build id.
for program in kx90 q9sim; do
  binary=$prefix/bin/$program
  readelf -S "$binary" | grep -q '\.debug_info' && fail "$program is not stripped"
  id=$(readelf -n "$binary" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  debug=$prefix/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  readelf -S "$debug" 2>/dev/null | grep -q '\.debug_info' ||
    fail "no debug info for $program at $debug"
  [ "$(stat -c %a "$debug")" = 644 ] || fail "$debug has mode $(stat -c %a "$debug")"
done
"$prefix/bin/q9sim" --help >/dev/null || fail "installed q9sim does not run"

# Starts one copy of the program; its standard error goes to $2.err.
start() {
  local home=$scratch/$2
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  env -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=offscreen "$1" 2>"$scratch/$2.err" &
  pids+=($!)
}
# Waits up to a minute for a condition (a command), or for the program to end.
waitfor() {
  local pid=${pids[-1]}
  for _ in $(seq 600); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
said() { grep -q "$2" "$scratch/$1.err"; }

# Every alert is also written to standard error. A copy of the program with
# no definitions file near it shows that this test sees the alert.
mkdir -p "$scratch/alone/bin"
cp "$prefix/bin/kx90" "$scratch/alone/bin/"
start "$scratch/alone/bin/kx90" alone
waitfor said alone "kx90.cbf Not Found" ||
  fail "a program without kx90.cbf did not report it: $(cat "$scratch/alone.err")"

# The settings file is written once start-up is past loading the definitions
# (the keys store their macros); a missing file would have stopped start-up
# at its message box before that.
start "$prefix/bin/kx90" installed
settings=$scratch/installed/.config/KX-90/KX-90.ini
startedorfailed() { test -s "$settings" || said installed "Not Found"; }
waitfor startedorfailed || true
said installed "Not Found" && fail "installed program: $(cat "$scratch/installed.err")"
[ -s "$settings" ] || fail "installed program did not start up: $(cat "$scratch/installed.err")"
kill -0 "${pids[-1]}" || fail "installed program ended: $(cat "$scratch/installed.err")"
echo "installed program found $prefix/share/kx90/kx90.cbf"
