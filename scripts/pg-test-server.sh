#!/usr/bin/env bash
# Runs a command next to a throw-away PostgreSQL server, for the tests of the server backend.
# The server lives in a temporary folder, listens on 127.0.0.1 on a free port with password
# (SCRAM) logins, and is stopped and removed when the command ends, however it ends.
# The command finds it through VANDOLIN_PG_HOST, VANDOLIN_PG_PORT, VANDOLIN_PG_USER and
# VANDOLIN_PG_PASSWORD.
# Usage: scripts/pg-test-server.sh <command> [arguments...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 <command> [arguments...]" >&2; exit 2; }

bin=${VANDOLIN_PG_BIN:-/usr/lib/postgresql/15/bin}
[ -x "$bin/initdb" ] || { echo "PostgreSQL binaries not found in $bin" >&2; exit 3; }

base=$(mktemp -d /tmp/vandolin-pg-XXXXXX)
admin=vandolin_admin
password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')

# initdb refuses to run as root: the server then belongs to the postgres user.
run_as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_server() {
  run_as_server "$bin/pg_ctl" -D "$base/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$base"
}
trap stop_server EXIT

mkdir -p "$base/socket"
printf '%s\n' "$password" >"$base/pwfile"
chmod 600 "$base/pwfile"
if [ "$(id -u)" -eq 0 ]; then chown -R postgres "$base"; fi

run_as_server "$bin/initdb" -D "$base/data" -A scram-sha-256 -U "$admin" --pwfile="$base/pwfile" \
  --encoding=UTF8 --locale=C.UTF-8 >"$base/initdb.log" 2>&1 \
  || { cat "$base/initdb.log" >&2; exit 4; }

port_is_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=""
for candidate in $(shuf -i 20000-60000 -n 50); do
  if port_is_free "$candidate"; then port=$candidate; break; fi
done
[ -n "$port" ] || { echo "no free port for the test server" >&2; exit 5; }

run_as_server "$bin/pg_ctl" -D "$base/data" -w -t 60 -l "$base/server.log" start \
  -o "-k $base/socket -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" >/dev/null \
  || { cat "$base/server.log" >&2; exit 6; }

export VANDOLIN_PG_HOST=127.0.0.1 VANDOLIN_PG_PORT=$port VANDOLIN_PG_USER=$admin VANDOLIN_PG_PASSWORD=$password
set +e
"$@"
status=$?
set -e
exit $status
