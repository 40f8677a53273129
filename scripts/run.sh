#!/usr/bin/env bash
# Builds what it runs, starts the demo server on a free loopback port (with the demo images'
# WebDAV share beside it: lighttpd on loopback, stopped with the server) and opens the
# management utility against it; the server stops when the utility exits.
#   bash scripts/run.sh [OPTION...]     the management utility (builds only zvManager,
#                                       zvDemoServer and what they link; the tests and
#                                       benchmarks are left to scripts/test.sh); each OPTION
#                                       (-tab=N, -debug, -uci=NAME) goes on to zvManager
#   bash scripts/run.sh host [ProgID] [OPTION...]
#                                       the demo host, opening the control first (default
#                                       KepTavPatientEd.tavPatEd); builds the whole tree,
#                                       since controls are found by ProgID when it runs
# The demo server's own options, anywhere on the line, go to the server:
#   --lose-reply=RPC        runs RPC once, then closes the connection instead of replying
#   --lose-every-reply=RPC  the same every time RPC is called
#   --never-run=RPC         closes the connection once RPC's first request arrived, unread
#   --never-run-every=RPC   the same every time RPC is called
#   --refuse=RPC[=TEXT]     answers RPC's first call with an error reply (TEXT the reason)
#   --refuse-every=RPC[=TEXT]  the same every time RPC is called
#   --log-calls             prints "call NAME" for each remote procedure called
# (an RPC name with a blank in quotes: --lose-reply="XANQMRPC SETPAR"). What the server says
# after it started (the calls, its share restarted) is shown here too.
# The server's address and port are this script's: -host, -port and -server are refused.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: bash scripts/run.sh [-tab=N] [-debug] [-uci=NAME] [SERVER-OPTION...]" >&2
  echo "       bash scripts/run.sh host [ProgID] [-debug] [SERVER-OPTION...]" >&2
  echo "  SERVER-OPTION: --lose-reply=RPC, --lose-every-reply=RPC, --never-run=RPC," >&2
  echo "                 --never-run-every=RPC, --refuse=RPC[=TEXT], --refuse-every=RPC[=TEXT]," >&2
  echo "                 --log-calls (the demo server's)" >&2
  exit 2
}

mode=manager
if [ "${1:-}" = host ]; then
  mode=host
  shift
fi
progid_seen=""
server_options=()
program_options=()
for arg in "$@"; do
  case "$arg" in
    --lose-reply=?*|--lose-every-reply=?*|--never-run=?*|--never-run-every=?*|--refuse=?*|--refuse-every=?*|--log-calls)
      server_options+=("$arg") ;;
    --lose-reply=|--lose-every-reply=|--never-run=|--never-run-every=|--refuse=|--refuse-every=)
      echo "run: $arg: name the remote procedure (${arg}\"XANQMRPC SETPAR\")" >&2
      usage ;;
    [-/][Hh][Oo][Ss][Tt]*|[-/][Pp][Oo][Rr][Tt]*|[-/][Ss][Ee][Rr][Vv][Ee][Rr]*)
      echo "run: $arg: the demo server's address is this script's" >&2
      usage ;;
    [-/]*) program_options+=("$arg") ;;
    *)
      # Only the host takes a ProgID, once.
      [ "$mode" = host ] && [ -z "$progid_seen" ] || usage
      progid_seen=1
      program_options+=("$arg") ;;
  esac
done

if [ "$mode" = host ]; then
  ZV_BUILD_NOTE="about 3 minutes on four cores, 6 on two; later runs only rebuild what changed" \
    bash scripts/setup.sh
else
  ZV_BUILD_NOTE="about a minute on four cores, a minute and a half on two; later runs only rebuild what changed" \
    bash scripts/setup.sh zvManager zvDemoServer
fi

BUILD_DIR=${ZV_BUILD_DIR:-build}
log=$(mktemp)
server_pid=""
relay_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ -n "$relay_pid" ]; then
    kill "$relay_pid" 2>/dev/null || true
    wait "$relay_pid" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap cleanup EXIT

# Port 0: the system picks a free port, which the server announces.
"$BUILD_DIR/bin/zvDemoServer" 0 ${server_options[@]+"${server_options[@]}"} >"$log" 2>&1 &
server_pid=$!

port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^listening on \([0-9][0-9]*\)$/\1/p' "$log" | head -n 1)
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "run: the demo server did not start" >&2
  cat "$log" >&2
  exit 1
fi

# What the server said while it started (the replies it will lose or refuse), then what it says later.
said=$(wc -l <"$log")
head -n "$said" "$log" | sed -e '/^listening on /d' -e 's/^/zvDemoServer: /' -e 's/^zvDemoServer: zvDemoServer: /zvDemoServer: /'
tail -n +"$((said + 1))" -f --pid="$server_pid" "$log" 2>/dev/null \
  | sed -u -e 's/^/zvDemoServer: /' -e 's/^zvDemoServer: zvDemoServer: /zvDemoServer: /' &
relay_pid=$!

echo "run: demo server listening on 127.0.0.1:$port"
if [ "$mode" = host ]; then
  "$BUILD_DIR/bin/zvDemoHost" -host=127.0.0.1 -port="$port" ${program_options[@]+"${program_options[@]}"}
else
  "$BUILD_DIR/bin/zvManager" -host=127.0.0.1 -port="$port" ${program_options[@]+"${program_options[@]}"}
fi
