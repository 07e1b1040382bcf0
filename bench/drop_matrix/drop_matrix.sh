#!/bin/sh
# Runs every case of the drop matrix against one or two builds of the program and sums the result
# lines up in tables, a column per build.
#
#   bench/drop_matrix/drop_matrix.sh BUILD_A LABEL_A [BUILD_B LABEL_B] [JOBS]
#
# BUILD_* are zk470 programs; JOBS cases run at once (4 by default), each on its own Xvfb with its
# own window manager and program, the two builds' runs of a case side by side so that both see
# the same load. The lines go to $ZK_MATRIX_OUT (default: drop-matrix-<time> in the current
# folder): raw/<label>/<case>.out is each case's whole output, lines.txt the result lines of all,
# summary.txt the tables. ZK_MATRIX_FILTER narrows the cases (a filter of their names, as
# `drop_matrix --list` gives them: 'Matrix/*/Openbox*:Moves/*'); ZK_DROP_MATRIX names the
# measuring program (default: the one of the build folder beside this script's source tree).
set -eu

usage() { echo "usage: $0 BUILD_A LABEL_A [BUILD_B LABEL_B] [JOBS]" >&2; exit 2; }
[ $# -ge 2 ] || usage
BUILD_A=$1 LABEL_A=$2
BUILD_B= LABEL_B=
JOBS=4
case $# in
2) ;;
3) JOBS=$3 ;;
4) BUILD_B=$3 LABEL_B=$4 ;;
5) BUILD_B=$3 LABEL_B=$4 JOBS=$5 ;;
*) usage ;;
esac

here=$(cd "$(dirname "$0")" && pwd)
MATRIX=${ZK_DROP_MATRIX:-$here/../../build/bench/drop_matrix/drop_matrix}
FILTER=${ZK_MATRIX_FILTER:-*}
OUT=${ZK_MATRIX_OUT:-$PWD/drop-matrix-$(date +%Y%m%d-%H%M%S)}
[ -x "$MATRIX" ] || { echo "no measuring program at $MATRIX (cmake --build build --target drop_matrix)" >&2; exit 1; }
for b in "$BUILD_A" ${BUILD_B:+"$BUILD_B"}; do
  [ -x "$b" ] || { echo "no program at $b" >&2; exit 1; }
done
mkdir -p "$OUT/raw/$LABEL_A" ${LABEL_B:+"$OUT/raw/$LABEL_B"}

# The cases, one name a line.
"$MATRIX" --list "$FILTER" >"$OUT/cases.txt"
echo "$(wc -l <"$OUT/cases.txt") cases, $JOBS at a time, into $OUT" >&2

# One job a line: label, program, case.
while read -r c; do
  printf '%s %s %s\n' "$LABEL_A" "$BUILD_A" "$c"
  [ -z "$BUILD_B" ] || printf '%s %s %s\n' "$LABEL_B" "$BUILD_B" "$c"
done <"$OUT/cases.txt" >"$OUT/jobs.txt"

# A case that could not be measured (its desktop did not come up) has a FAIL line of the measuring
# program's, with the reason; one that ended otherwise without a result (the program died) gets one
# here.
export MATRIX OUT
xargs -P "$JOBS" -L 1 sh -c '
  label=$1 program=$2 case=$3
  out="$OUT/raw/$label/$(printf %s "$case" | tr "/*" "__").out"
  ZK_TEST_PROGRAM=$program ZK_MATRIX_LABEL=$label "$MATRIX" "$case" >"$out" 2>&1
  status=$?
  if [ "$status" -ne 0 ] && ! grep -q "^FAIL " "$out"; then
    echo "FAIL build=$label case=$case reason=no-result:exit-status-$status" >>"$out"
  fi
  echo "$label $case done" >&2
' sh <"$OUT/jobs.txt"

cat "$OUT"/raw/*/*.out | grep -E '^(DROP|EDGE|WMMOVE|SURVEY|SKIP|NOTE|FAIL) ' >"$OUT/lines.txt" || true
sh "$here/drop_matrix_summary.sh" "$OUT/lines.txt" "$LABEL_A" ${LABEL_B:+"$LABEL_B"} | tee "$OUT/summary.txt"
