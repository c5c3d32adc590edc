#!/usr/bin/env bash
# scripts/run over a stand-in build that is up to date: it starts the server
# on the address the working folder's configuration names, a server of
# someone else on another address does not count, one on that address does,
# and the program starts without a build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
holders=()
cleanup() {
  for p in "${holders[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

build=$tmp/build
mkdir -p "$build/bin" "$build/lib" "$tmp/work"
: >"$build/CMakeCache.txt"
: >"$build/lib/libWrapOgre.so"
cat >"$build/bin/nestiva_collab_server" <<EOF
#!/usr/bin/env bash
echo "\$*" >>"$tmp/server-args"
echo listening
exec sleep 60
EOF
cat >"$build/bin/nestiva" <<EOF
#!/usr/bin/env bash
echo started >>"$tmp/program"
EOF
chmod +x "$build/bin/nestiva_collab_server" "$build/bin/nestiva"
touch "$build/.run-built"

printf '// test\nNetConnectSet = net.cfg\n' >"$tmp/work/Main.cfg"
printf '[Setting]\nIpPort = 127.0.0.9\n' >"$tmp/work/net.cfg"

# Holds UDP port 40000 of an address until killed.
hold() {
  python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], 40000))
time.sleep(60)' "$1" &
  holders+=($!)
  for _ in $(seq 100); do
    ss -Hlun "sport = :40000" | grep -qF "$1:40000" && return 0
    sleep 0.05
  done
  fail "could not hold $1:40000"
}

run() {
  DISPLAY=${DISPLAY:-:99} NESTIVA_BUILD_DIR=$build NESTIVA_WORK_DIR=$tmp/work \
    bash "$root/scripts/run" >"$tmp/out" 2>&1 || fail "scripts/run failed: $(cat "$tmp/out")"
}

hold 127.0.0.77
run
grep -qx -- "--address 127.0.0.9" "$tmp/server-args" || fail "no server started on 127.0.0.9: $(cat "$tmp/out")"
grep -q "started on 127.0.0.9" "$tmp/out" || fail "$(cat "$tmp/out")"
grep -q "Building\|Scanning" "$tmp/out" && fail "an up-to-date tree was built: $(cat "$tmp/out")"

hold 127.0.0.9
run
[ "$(wc -l <"$tmp/server-args")" -eq 1 ] || fail "a second server was started: $(cat "$tmp/server-args")"
grep -q "already listens on 127.0.0.9" "$tmp/out" || fail "$(cat "$tmp/out")"
[ "$(wc -l <"$tmp/program")" -eq 2 ] || fail "the program did not start twice"
echo "ok"
