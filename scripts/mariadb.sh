# Sourced by ./test: a private MariaDB server on a socket in a temporary folder,
# no TCP port, stopped on exit.
mariadb_start() {
  MARIADB_DIR=$(mktemp -d /tmp/vindra-mariadb.XXXXXX)
  MARIADB_SOCKET=$MARIADB_DIR/mysqld.sock
  local user=()
  [ "$(id -u)" -eq 0 ] && user=(--user=root)
  mariadb-install-db --no-defaults --datadir="$MARIADB_DIR/data" --auth-root-authentication-method=normal --force \
    "${user[@]}" --skip-test-db >"$MARIADB_DIR/install.log" 2>&1 || { cat "$MARIADB_DIR/install.log"; return 1; }
  mariadbd --no-defaults --datadir="$MARIADB_DIR/data" --socket="$MARIADB_SOCKET" --skip-networking \
    --pid-file="$MARIADB_DIR/mysqld.pid" --log-error="$MARIADB_DIR/error.log" "${user[@]}" \
    --skip-name-resolve --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 --max-connections=500 &
  MARIADB_PID=$!
  for _ in $(seq 1 100); do
    mariadb --no-defaults --socket="$MARIADB_SOCKET" -uroot -e 'SELECT 1' >/dev/null 2>&1 && break
    sleep 0.2
  done
  mariadb --no-defaults --socket="$MARIADB_SOCKET" -uroot -e 'CREATE DATABASE IF NOT EXISTS vindra_test' \
    || { cat "$MARIADB_DIR/error.log"; return 1; }
  export MARIADB_SOCKET
}

mariadb_stop() {
  if [ -n "${MARIADB_PID:-}" ]; then
    kill "$MARIADB_PID" 2>/dev/null || true
    wait "$MARIADB_PID" 2>/dev/null || true
  fi
  [ -n "${MARIADB_DIR:-}" ] && rm -rf "$MARIADB_DIR"
}
