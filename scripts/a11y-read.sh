#!/usr/bin/env bash
# Reads the programs' windows over AT-SPI as a screen reader does, and counts what it finds:
#   a11y-read.sh                  every clinical control on zvDemoHost, then zvManager's pages
#   a11y-read.sh host PROGID...   those controls only
#   a11y-read.sh manager          zvManager's sign-on form and pages only
# Each program runs on a virtual display, signed on to a fresh demo server, in a private
# session bus with the accessibility bus. Each window is read from the top; an element a user
# reaches (focusable, a button, field, check, list item or cell) is counted, and listed when
# it has no name, a filler role (a panel Qt knows nothing of) or is a field without a label.
# A table or list is read by its first rows. The last line: "N interactive, N unnamed,
# N filler, N unlabelled". ZV_BUILD_DIR (default build) must hold bin/zvDemoServer and the
# programs. Installs xvfb, xdotool, at-spi2-core and python3-pyatspi when they are missing.
set -euo pipefail
B=$(cd "${ZV_BUILD_DIR:-build}" && pwd)
need=()
for p in xvfb:Xvfb xdotool:xdotool dbus:dbus-run-session at-spi2-core:/usr/libexec/at-spi-bus-launcher; do
  command -v "${p#*:}" >/dev/null || need+=("${p%%:*}")
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || need+=(python3-pyatspi)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
if [ "${1:-}" != --in-session ]; then
  exec dbus-run-session -- "$0" --in-session "$@"
fi
shift

controls=(KepTavEM.tavEMCtrl KepTavExams.tavExams KepTavHealthFactors.tavHF KepTavIcdPickList.IcdPickList
  KepTavImmunization.tavImm KepTavPatientEd.tavPatEd KepTavPovHistory.tavPovHistory KepTavProblem.tavProblem
  KepTavProceduresViewer.tavProcView KepTavRepHistory.keptavRepHistCtrl KepTavSkinTest.keptavSK
  KepTavVCPT.tavVCPT KepTavVPOV.tavVPOV)
manager=1
case "${1:-}" in
  host) shift; controls=("$@"); manager=0 ;;
  manager) controls=() ;;
  "") ;;
  *) sed -n '2,12p' "$0"; exit 2 ;;
esac

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
d=90; while [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ]; do d=$((d + 1)); done
Xvfb ":$d" -screen 0 1600x1000x24 >/dev/null 2>&1 & pids+=($!)
export DISPLAY=":$d" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & pids+=($!)
sleep 1
log=$(mktemp)
"$B/bin/zvDemoServer" 0 >"$log" 2>&1 & pids+=($!)
for _ in $(seq 100); do grep -q 'listening on' "$log" && break; sleep 0.1; done
port=$(sed -n 's/^listening on //p' "$log" | head -n 1)
[ -n "$port" ] || { echo "a11y-read.sh: the demo server did not start"; cat "$log"; exit 1; }
spec="DEMO1:DEMO1VC!@127.0.0.1:$port"
walker=$(mktemp --suffix=.py)
totals=$(mktemp)
cat >"$walker" <<'EOF'
import sys, time, pyatspi
app_name, label, pages, totals = sys.argv[1], sys.argv[2], sys.argv[3] == "pages", sys.argv[4]
R = pyatspi
INTERACTIVE = {R.ROLE_PUSH_BUTTON, R.ROLE_TOGGLE_BUTTON, R.ROLE_CHECK_BOX, R.ROLE_RADIO_BUTTON,
               R.ROLE_TEXT, R.ROLE_ENTRY, R.ROLE_PASSWORD_TEXT, R.ROLE_COMBO_BOX, R.ROLE_SPIN_BUTTON,
               R.ROLE_TABLE_CELL, R.ROLE_LIST_ITEM, R.ROLE_PAGE_TAB, R.ROLE_SLIDER, R.ROLE_TREE_ITEM}
FILLER = {R.ROLE_FILLER, R.ROLE_PANEL, R.ROLE_UNKNOWN, R.ROLE_INVALID, R.ROLE_REDUNDANT_OBJECT}
FIELDS = {R.ROLE_TEXT, R.ROLE_ENTRY, R.ROLE_PASSWORD_TEXT, R.ROLE_COMBO_BOX, R.ROLE_SPIN_BUTTON}
ROWS = {R.ROLE_TABLE, R.ROLE_TREE_TABLE, R.ROLE_LIST, R.ROLE_TREE, R.ROLE_LIST_BOX}
seen, found = set(), {"interactive": 0, "unnamed": [], "filler": [], "unlabelled": []}

def app():
    for _ in range(100):
        desktop = R.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == app_name and a.childCount > 0:
                return a
        time.sleep(0.2)
    sys.exit("a11y-read: %s is not on the accessibility bus" % app_name)

def walk(node, path, depth=0):
    if node is None or depth > 60:
        return
    try:
        state, role, name = node.getState(), node.getRole(), node.name
    except Exception:
        return
    if not state.contains(R.STATE_SHOWING) and depth > 1:
        return
    here = "%s > %s '%s'" % (path, node.getRoleName(), name) if path else "%s '%s'" % (node.getRoleName(), name)
    focusable = state.contains(R.STATE_FOCUSABLE)
    if (focusable or role in INTERACTIVE) and here not in seen:
        seen.add(here)
        found["interactive"] += 1
        blank_cell = role in (R.ROLE_TABLE_CELL, R.ROLE_LIST_ITEM, R.ROLE_TREE_ITEM) and not state.contains(R.STATE_CHECKABLE)
        labelled = any(r.getRelationType() == R.RELATION_LABELLED_BY for r in node.getRelationSet())
        inside_combo = node.parent is not None and node.parent.getRole() == R.ROLE_COMBO_BOX and node.parent.name
        if not name and not blank_cell and not inside_combo:
            found["unnamed"].append(here)
        if focusable and role in FILLER:
            found["filler"].append(here)
        if role in FIELDS and not name and not labelled and not inside_combo:
            found["unlabelled"].append(here)
    count = node.childCount
    if role in ROWS:
        count = min(count, 40)  # the headers and the first rows
    for i in range(count):
        try:
            walk(node.getChildAtIndex(i), here, depth + 1)
        except Exception:
            pass

def windows(a):
    return [a.getChildAtIndex(i) for i in range(a.childCount)]

def tab_lists(window):  # nearest the window first
    out, level = [], [window]
    while level:
        below = []
        for node in level:
            if node is None:
                continue
            if node.getRole() == R.ROLE_PAGE_TAB_LIST:
                out.append(node)
            below += [node.getChildAtIndex(i) for i in range(node.childCount)]
        level = below
    return out

a = app()
time.sleep(1)
for w in windows(a):
    walk(w, "")
if pages:  # each page of the window's tabs in turn, the tab list read anew after each
    for w in windows(a):
        lists = tab_lists(w)
        for i in range(lists[0].childCount if lists else 0):
            try:
                tab = tab_lists(w)[0].getChildAtIndex(i)
                if tab.getRole() == R.ROLE_PAGE_TAB:
                    tab.queryAction().doAction(0)  # its press
                    time.sleep(1.5)
                    walk(w, "")
            except Exception as e:
                print("  page %d not read: %s" % (i, e))
u, f, l = found["unnamed"], found["filler"], found["unlabelled"]
for kind, items in (("unnamed", u), ("filler", f), ("unlabelled", l)):
    for item in items:
        print("  %s: %s" % (kind, item))
print("%s: %d interactive, %d unnamed, %d filler, %d unlabelled" % (label, found["interactive"], len(u), len(f), len(l)))
with open(totals, "a") as out:
    out.write("%d %d %d %d\n" % (found["interactive"], len(u), len(f), len(l)))
EOF

read_program() { # LABEL PAGES PROGRAM ARGUMENT...
  local label=$1 pages=$2 name; shift 2
  name=$(basename "$1")
  "$@" >/dev/null 2>&1 & local pid=$!
  pids+=($pid)
  timeout 60 xdotool search --sync --onlyvisible --name "$name|Zovanti" >/dev/null || true
  sleep 2
  /usr/bin/python3 "$walker" "$name" "$label" "$pages" "$totals" || true
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true # a program held in a modal dialog
  wait "$pid" 2>/dev/null || true
}

for progId in "${controls[@]}"; do
  read_program "$progId" window "$B/bin/zvDemoHost" -server="$spec" "$progId"
done
if [ "$manager" = 1 ]; then
  read_program "zvManager sign-on" window "$B/bin/zvManager" -host=127.0.0.1 -port="$port"
  read_program zvManager pages "$B/bin/zvManager" -server="$spec"
fi
awk '{i += $1; u += $2; f += $3; l += $4} END {printf "all: %d interactive, %d unnamed, %d filler, %d unlabelled\n", i, u, f, l}' "$totals"
rm -f "$walker" "$totals" "$log"
