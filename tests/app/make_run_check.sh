#!/bin/sh
# `make run` without a desktop session, as README tells it: the program's one line, then make's own
# line, the one README quotes, and make's exit code 2. make runs the program already built (`-o build`:
# it installs and builds nothing) with settings of the test's own, which point at loopback.
# Run by CTest: make_run_check.sh <project> <build folder> <output folder>
set -u
SOURCE=$1
BUILD=$2
OUT=$3/$$
rm -rf "$OUT"
mkdir -p "$OUT/config/ZK-470" || exit 1
printf '[Network]\nAddress=127.0.0.1\nPort=9\n' > "$OUT/config/ZK-470/QX-ZK-470-GV1.00_GB2312.conf"

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u MAKEFLAGS -u MFLAGS -u MAKELEVEL XDG_CONFIG_HOME="$OUT/config" \
  make --no-print-directory -C "$SOURCE" -o build run BUILD="$BUILD" > "$OUT/out" 2> "$OUT/err"
rc=$?

fail() {
  echo "FAIL: $*"
  echo "--- exit code $rc; standard error:"
  cat "$OUT/err"
  exit 1
}

[ $rc = 2 ] || fail "make did not end with exit code 2"
[ "$(wc -l < "$OUT/err")" = 2 ] || fail "not the program's line and make's"
[ "$(sed -n 1p "$OUT/err")" = "zk470 needs a desktop session to show its window: neither DISPLAY nor WAYLAND_DISPLAY is set" ] ||
  fail "the program's line is not first"
make_line=$(sed -n 2p "$OUT/err")
grep -qF -- "\`$make_line\`" "$SOURCE/README.md" || fail "README does not quote make's line: $make_line"
rm -rf "$OUT"
