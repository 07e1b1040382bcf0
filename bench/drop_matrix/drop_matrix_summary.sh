#!/bin/sh
# Sums up the result lines of the drop matrix (drop_matrix.sh's lines.txt) in tables, a column
# per build, in the order the labels are given:
#
#   bench/drop_matrix/drop_matrix_summary.sh LINES LABEL_A [LABEL_B]
set -eu
[ $# -ge 2 ] || { echo "usage: $0 LINES LABEL_A [LABEL_B]" >&2; exit 2; }
lines=$1
shift
awk -v labels="$*" '
function field(key,   i, kv) {
    for (i = 2; i <= NF; ++i) {
        if (index($i, key "=") == 1)
            return substr($i, length(key) + 2)
    }
    return ""
}
function add(table, row, col, what) { n[table, row, col, what]++; rows[table, row] = 1 }
function get(table, row, col, what) { return n[table, row, col, what] + 0 }
BEGIN { nl = split(labels, label, " ") }
{
    kind = $1
    b = field("build")
    wm = field("wm")
    if (kind == "DROP") {
        add("drop", wm, b, "drops")
        if (field("changes") + 0 > 1) add("drop", wm, b, "multi")
        if (field("merged") + 0 > 1) add("drop", wm, b, "multiMerged")
        if (field("heldSizes") + 0 > 1) add("drop", wm, b, "heldResize")
        if (field("right") != "yes") add("drop", wm, b, "wrong")
        desk = wm " " field("layout") " " field("factors")
        add("desk", desk, b, "drops")
        if (field("changes") + 0 > 1) add("desk", desk, b, "multi")
        if (field("heldSizes") + 0 > 1) add("desk", desk, b, "heldResize")
        if (field("right") != "yes") add("desk", desk, b, "wrong")
    } else if (kind == "EDGE") {
        row = wm " " field("scale") " " field("kind")
        add("edge", row, b, "drags")
        if (field("changes") + 0 > 0) add("edge", row, b, "moved")
        if (field("dist") + 0 > 3) add("edge", row, b, "off")
    } else if (kind == "WMMOVE") {
        row = wm " " field("kind") " " field("layout") " " field("factors")
        took = field("took")
        if (took ~ /^no:/) { add("move", row, b, "notTaken"); next }
        tookBy[row, b] = took
        add("move", row, b, "moves")
        if (field("heldSizes") + 0 > 1) add("move", row, b, "heldResize")
        if (field("right") != "yes") add("move", row, b, "wrong")
        if (field("changes") + 0 > 0) add("move", row, b, "moved")
    } else if (kind == "SURVEY") {
        row = wm " " field("kind")
        surveyMoves[row]++
        surveyRows[row] = 1
        nev = split(field("events"), ev, ";")
        delete seen
        for (i = 1; i <= nev; ++i) {
            e = ev[i]
            sub(/@.*/, "", e)
            if (e == "-" || e ~ /^begin:.*(Enter|Leave)\(Normal/) continue
            if ((row, e) in seen) continue
            seen[row, e] = 1
            events[row, e]++
            if (!((row, e) in listed)) { listed[row, e] = 1; eventList[row] = eventList[row] (eventList[row] == "" ? "" : SUBSEP) e }
        }
        told[row] = field("configuresHeld")
    } else if (kind == "SKIP" || kind == "FAIL" || kind == "NOTE") {
        other[++others] = $0
    }
}
function header(title, cols,   i) {
    printf "\n%s\n", title
    printf "%-32s", ""
    for (i = 1; i <= nl; ++i) printf " | %-34s", label[i] ": " cols
    printf "\n"
}
function sortedRows(table,   k, parts, list, count, i, j, t) {
    count = 0
    for (k in rows) { split(k, parts, SUBSEP); if (parts[1] == table) list[++count] = parts[2] }
    for (i = 2; i <= count; ++i) for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
    for (i = 1; i <= count; ++i) order[table, i] = list[i]
    return count
}
END {
    header("Title drops onto the other monitor and back, per window manager (a)", "drops >1chg >1merged heldResize notRight")
    count = sortedRows("drop")
    for (r = 1; r <= count; ++r) {
        row = order["drop", r]
        printf "%-32s", row
        for (i = 1; i <= nl; ++i)
            printf " | %5d %6d %8d %10d %8d  ", get("drop", row, label[i], "drops"), get("drop", row, label[i], "multi"),
                get("drop", row, label[i], "multiMerged"), get("drop", row, label[i], "heldResize"), get("drop", row, label[i], "wrong")
        printf "\n"
    }
    header("The same per desktop (window manager, layout, factors)", "drops >1chg heldResize notRight")
    count = sortedRows("desk")
    for (r = 1; r <= count; ++r) {
        row = order["desk", r]
        printf "%-32s", row
        for (i = 1; i <= nl; ++i)
            printf " | %5d %6d %10d %8d           ", get("desk", row, label[i], "drops"), get("desk", row, label[i], "multi"),
                get("desk", row, label[i], "heldResize"), get("desk", row, label[i], "wrong")
        printf "\n"
    }
    header("Drags of 200 x 40 past the right edge, per window manager, scale and kind (b)", "drags movedAfter pressPointOff>3")
    count = sortedRows("edge")
    for (r = 1; r <= count; ++r) {
        row = order["edge", r]
        printf "%-32s", row
        for (i = 1; i <= nl; ++i)
            printf " | %5d %10d %15d  ", get("edge", row, label[i], "drags"), get("edge", row, label[i], "moved"), get("edge", row, label[i], "off")
        printf "\n"
    }
    header("The window manager\047s own moves, per window manager, kind and desktop (c)", "moves heldResize notRight movedAfter by")
    count = sortedRows("move")
    for (r = 1; r <= count; ++r) {
        row = order["move", r]
        printf "%-32s", row
        for (i = 1; i <= nl; ++i) {
            by = tookBy[row, label[i]]
            if (get("move", row, label[i], "moves") == 0) by = get("move", row, label[i], "notTaken") ? "none" : "-"
            printf " | %5d %10d %8d %10d %-6s", get("move", row, label[i], "moves"), get("move", row, label[i], "heldResize"),
                get("move", row, label[i], "wrong"), get("move", row, label[i], "moved"), by
        }
        printf "\n"
    }
    printf "\nWhat the window manager tells the main window during its own moves (all builds; c: the client\n"
    printf "window, f: the window manager\047s windows around it; n/N: in n of N moves; begin: before the first\n"
    printf "motion, during, end: after the release or Return; the pointer\047s crossings of mode Normal on its\n"
    printf "way to the press left out)\n"
    count = 0
    for (row in surveyRows) list[++count] = row
    for (i = 2; i <= count; ++i) for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
    for (r = 1; r <= count; ++r) {
        row = list[r]
        printf "%-18s", row
        m = split(eventList[row], es, SUBSEP)
        text = ""
        for (k = 1; k <= m; ++k) text = text (k > 1 ? "  " : "") es[k] " " events[row, es[k]] "/" surveyMoves[row]
        printf " %s\n", text == "" ? "(nothing)" : text
    }
    if (others) {
        printf "\nCases skipped, failed or noted\n"
        for (i = 1; i <= others; ++i) printf "%s\n", other[i]
    }
}
' "$lines"
