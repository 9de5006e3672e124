# shellcheck shell=bash disable=SC2034 # the variables are used by the scripts that source this
# The throw-away MariaDB and PostgreSQL servers on loopback, their TLS
# certificates and the ODBC configuration that reaches them, shared by
# scripts/test.sh and scripts/bench.sh. Sourced after scripts/common.sh, not run.
#
# The servers live in a temporary folder with their own data, sockets, pid files
# and TLS certificates; no system instance or system configuration is touched,
# and a trap stops them and removes the folder on every way out. Callers reach
# them through the TAVRIN_TEST_* variables, ODBCSYSINI and ODBCINI (see
# tests/support/testservers.h) that startTestServers exports.

TEST_USER=tavrin
TEST_DATABASE=tavrin_test
# PostgreSQL refuses to run as root, so its server runs as this account.
PG_SYSTEM_USER=tavrintest
SERVER_WAIT_SECONDS=${TAVRIN_SERVER_WAIT_SECONDS:-60}
# Under /tmp rather than $TMPDIR: the PostgreSQL account must be able to reach
# it, and a unix socket path must stay under about 100 characters.
SERVERS_PARENT=/tmp
# Table caches that hold every table of the benchmarks' largest schemas (5,000
# tables and their views): with the server's defaults (400 definitions, 2,000
# open tables) each read of such a schema opens most tables from disk again.
MARIADB_TABLE_CACHE=12000
SERVERS=""
MYSQL_PID=""

# --- servers: stop, clean up -------------------------------------------------

# Ends a process only when it really is one of ours: its command line names our
# folder (a pid file can outlive its process and the number be reused).
stopOwnedProcess() {
    local pid=$1 folder=$2 signal=$3 waited=0
    [[ $pid =~ ^[0-9]+$ ]] || return 0
    [[ -r /proc/$pid/cmdline ]] || return 0
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$folder" || return 0
    kill "-$signal" "$pid" 2>/dev/null || return 0
    while kill -0 "$pid" 2>/dev/null && ((waited < 300)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -KILL "$pid" 2>/dev/null || true
}

stopServersIn() {
    local folder=$1 pid
    if [[ -f $folder/pg/data/postmaster.pid ]]; then
        pid=$(head -n1 "$folder/pg/data/postmaster.pid" 2>/dev/null || true)
        # SIGINT is PostgreSQL's fast shutdown: it does not wait for clients.
        stopOwnedProcess "$pid" "$folder" INT
    fi
    if [[ -f $folder/mariadb/run/mariadb.pid ]]; then
        pid=$(cat "$folder/mariadb/run/mariadb.pid" 2>/dev/null || true)
        stopOwnedProcess "$pid" "$folder" TERM
    fi
}

# shellcheck disable=SC2317 # reached through the trap
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    if [[ -n $SERVERS && -d $SERVERS ]]; then
        stopServersIn "$SERVERS"
        # The server started in the background may not have written its pid file yet.
        if [[ -n $MYSQL_PID ]]; then
            stopOwnedProcess "$MYSQL_PID" "$SERVERS" TERM
            wait "$MYSQL_PID" 2>/dev/null || true
        fi
        rm -rf -- "$SERVERS"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A run that was killed outright (no trap) leaves its servers and folder behind;
# clear those whose owning script is gone, leave a run still going alone.
clearStaleServerFolders() {
    local folder owner
    for folder in "$SERVERS_PARENT"/tavrin-servers.*; do
        [[ -d $folder && -f $folder/owner.pid ]] || continue
        owner=$(cat "$folder/owner.pid" 2>/dev/null || true)
        [[ $owner =~ ^[0-9]+$ ]] && kill -0 "$owner" 2>/dev/null && continue
        tavrinLog "removing servers left by an interrupted run: $folder"
        stopServersIn "$folder"
        rm -rf -- "$folder"
    done
}

# --- ports -------------------------------------------------------------------

portInUse() {
    local hex
    hex=$(printf '%04X' "$1")
    awk -v suffix=":$hex" 'FNR > 1 && substr($2, length($2) - 4) == suffix { found = 1 }
        END { exit !found }' /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

pickFreePort() {
    local port tries
    for ((tries = 0; tries < 100; tries++)); do
        # Below the kernel's ephemeral range, so no outgoing connection holds it.
        port=$((20000 + RANDOM % 12000))
        [[ $port == "${MYSQL_PORT:-}" || $port == "${PG_PORT:-}" ]] && continue
        portInUse "$port" || {
            echo "$port"
            return 0
        }
    done
    tavrinDie "no free TCP port found on 127.0.0.1"
}

# --- TLS ---------------------------------------------------------------------

makeCertificates() {
    local tls=$SERVERS/tls
    mkdir -p "$tls"
    cat >"$tls/openssl.cnf" <<'EOF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = placeholder
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost,IP:127.0.0.1
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid,issuer
EOF
    local name
    for name in ca wrong-ca; do
        openssl req -config "$tls/openssl.cnf" -x509 -newkey rsa:2048 -nodes -days 2 \
            -subj "/CN=Tavrin test $name" -extensions ca \
            -keyout "$tls/$name.key" -out "$tls/$name.crt" 2>>"$tls/openssl.log"
    done
    openssl req -config "$tls/openssl.cnf" -new -newkey rsa:2048 -nodes -subj "/CN=localhost" \
        -keyout "$tls/server.key" -out "$tls/server.csr" 2>>"$tls/openssl.log"
    openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.crt" -CAkey "$tls/ca.key" -CAcreateserial \
        -days 2 -extfile "$tls/openssl.cnf" -extensions server -out "$tls/server.crt" 2>>"$tls/openssl.log"
    openssl verify -CAfile "$tls/ca.crt" "$tls/server.crt" >/dev/null \
        || tavrinDie "the test server certificate does not verify (see $tls/openssl.log)"
    chmod 644 "$tls"/*.crt
}

# --- MariaDB -----------------------------------------------------------------

startMariaDb() {
    local dir=$SERVERS/mariadb waited
    mkdir -p "$dir/data" "$dir/run"
    mariadb-install-db --no-defaults --user=root --datadir="$dir/data" \
        --auth-root-authentication-method=socket --skip-test-db --skip-name-resolve \
        >"$dir/install.log" 2>&1 || {
        tail -n 20 "$dir/install.log" >&2
        tavrinDie "MariaDB: mariadb-install-db failed"
    }
    for _ in 1 2 3; do
        MYSQL_PORT=$(pickFreePort)
        : >"$dir/error.log"
        mariadbd --no-defaults --user=root --datadir="$dir/data" \
            --socket="$dir/run/mariadb.sock" --pid-file="$dir/run/mariadb.pid" \
            --port="$MYSQL_PORT" --bind-address=127.0.0.1 --skip-name-resolve \
            --log-error="$dir/error.log" --skip-log-bin --max-connections=300 \
            --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit=0 \
            --table-definition-cache="$MARIADB_TABLE_CACHE" --table-open-cache="$MARIADB_TABLE_CACHE" \
            --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
            --ssl-ca="$SERVERS/tls/ca.crt" --ssl-cert="$SERVERS/tls/server.crt" \
            --ssl-key="$SERVERS/tls/server.key" </dev/null >"$dir/stdout.log" 2>&1 &
        MYSQL_PID=$!
        for ((waited = 0; waited < SERVER_WAIT_SECONDS * 5; waited++)); do
            if mariadb-admin --no-defaults --socket="$dir/run/mariadb.sock" --user=root \
                --connect-timeout=2 ping >/dev/null 2>&1; then
                return 0
            fi
            kill -0 "$MYSQL_PID" 2>/dev/null || break
            sleep 0.2
        done
        if kill -0 "$MYSQL_PID" 2>/dev/null; then
            tail -n 20 "$dir/error.log" >&2
            tavrinDie "MariaDB did not accept connections within ${SERVER_WAIT_SECONDS} s"
        fi
        wait "$MYSQL_PID" 2>/dev/null || true
        MYSQL_PID=""
        grep -q "Address already in use" "$dir/error.log" || break
        tavrinLog "MariaDB: port $MYSQL_PORT was taken, trying another"
    done
    tail -n 20 "$dir/error.log" >&2
    tavrinDie "MariaDB did not start (log above)"
}

setUpMariaDb() {
    local dir=$SERVERS/mariadb
    mariadb --no-defaults --socket="$dir/run/mariadb.sock" --user=root --batch <<EOF \
        || tavrinDie "MariaDB: creating the test user failed"
CREATE USER '$TEST_USER'@'127.0.0.1' IDENTIFIED BY '$MYSQL_PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$TEST_USER'@'127.0.0.1' WITH GRANT OPTION;
CREATE DATABASE \`$TEST_DATABASE\` CHARACTER SET utf8mb4;
EOF
    # The way the tests connect: TCP, password, TLS verified against the test CA.
    MYSQL_PWD=$MYSQL_PASSWORD mariadb --no-defaults --host=127.0.0.1 --port="$MYSQL_PORT" \
        --user="$TEST_USER" --ssl-ca="$SERVERS/tls/ca.crt" --ssl-verify-server-cert \
        --database="$TEST_DATABASE" --batch --execute="SELECT 1" >/dev/null \
        || tavrinDie "MariaDB: the test user cannot log in over TCP with TLS"
}

# --- PostgreSQL --------------------------------------------------------------

asPgUser() { (cd "$SERVERS/pg" && runuser -u "$PG_SYSTEM_USER" -- "$@"); }

startPostgres() {
    local dir=$SERVERS/pg bin
    bin=$(find /usr/lib/postgresql -mindepth 2 -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -n1)
    [[ -n $bin && -x $bin/initdb && -x $bin/pg_ctl ]] || tavrinDie "PostgreSQL server programs not found under /usr/lib/postgresql"
    PG_BIN=$bin
    if ! id -u "$PG_SYSTEM_USER" >/dev/null 2>&1; then
        tavrinLog "creating the unprivileged system user $PG_SYSTEM_USER for the PostgreSQL test server"
        useradd --system --user-group --no-create-home --home-dir /nonexistent \
            --shell /usr/sbin/nologin "$PG_SYSTEM_USER" || tavrinDie "could not create user $PG_SYSTEM_USER"
    fi
    mkdir -p "$dir/run" "$dir/tls"
    cp "$SERVERS/tls/server.crt" "$SERVERS/tls/server.key" "$dir/tls/"
    chown -R "$PG_SYSTEM_USER:" "$dir"
    chmod 700 "$dir/run" "$dir/tls"
    chmod 600 "$dir/tls/server.key"
    asPgUser "$PG_BIN/initdb" --pgdata="$dir/data" --username="$PG_SYSTEM_USER" --encoding=UTF8 \
        --no-locale --auth-local=peer --auth-host=scram-sha-256 --no-sync >"$dir/initdb.log" 2>&1 || {
        tail -n 20 "$dir/initdb.log" >&2
        tavrinDie "PostgreSQL: initdb failed"
    }
    # Password over TCP, always; the local socket (in our private folder) is only
    # used by this script, as the server's own account.
    cat >"$dir/data/pg_hba.conf" <<EOF
local all all peer
host all all 127.0.0.1/32 scram-sha-256
host all all ::1/128 scram-sha-256
EOF
    cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir/run'
ssl = on
ssl_cert_file = '$dir/tls/server.crt'
ssl_key_file = '$dir/tls/server.key'
password_encryption = scram-sha-256
max_connections = 300
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
    chown "$PG_SYSTEM_USER:" "$dir/data/pg_hba.conf" "$dir/data/postgresql.conf"
    for _ in 1 2 3; do
        PG_PORT=$(pickFreePort)
        : >"$dir/server.log"
        chown "$PG_SYSTEM_USER:" "$dir/server.log"
        if asPgUser "$PG_BIN/pg_ctl" --pgdata="$dir/data" --log="$dir/server.log" --wait \
            --timeout="$SERVER_WAIT_SECONDS" -o "-p $PG_PORT" start >"$dir/pg_ctl.log" 2>&1; then
            return 0
        fi
        asPgUser "$PG_BIN/pg_ctl" --pgdata="$dir/data" --mode=immediate stop >/dev/null 2>&1 || true
        grep -q "could not bind\|Address already in use" "$dir/server.log" || break
        tavrinLog "PostgreSQL: port $PG_PORT was taken, trying another"
    done
    tail -n 20 "$dir/server.log" "$dir/pg_ctl.log" >&2
    tavrinDie "PostgreSQL did not start or did not accept connections within ${SERVER_WAIT_SECONDS} s (log above)"
}

setUpPostgres() {
    local dir=$SERVERS/pg
    asPgUser "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/run" -p "$PG_PORT" -d postgres \
        -v user="$TEST_USER" -v password="$PG_PASSWORD" -v database="$TEST_DATABASE" <<'EOF' \
        || tavrinDie "PostgreSQL: creating the test user failed"
CREATE ROLE :"user" LOGIN CREATEDB PASSWORD :'password';
CREATE DATABASE :"database" OWNER :"user";
EOF
    PGPASSWORD=$PG_PASSWORD PGCONNECT_TIMEOUT=10 "$PG_BIN/psql" -X -q -At \
        "host=127.0.0.1 port=$PG_PORT user=$TEST_USER dbname=$TEST_DATABASE sslmode=verify-full sslrootcert=$SERVERS/tls/ca.crt" \
        -c "SELECT 1" >/dev/null \
        || tavrinDie "PostgreSQL: the test user cannot log in over TCP with verified TLS"
}

# --- ODBC --------------------------------------------------------------------

odbcDriverPath() {
    local package=$1 file=$2 path
    path=$(dpkg -L "$package" 2>/dev/null | grep -m1 "/$file\$" || true)
    [[ -n $path && -f $path ]] || path=$(find /usr/lib /usr/local/lib -name "$file" -print -quit 2>/dev/null || true)
    [[ -n $path ]] || tavrinDie "ODBC driver $file (package $package) not found"
    echo "$path"
}

writeOdbcConfiguration() {
    local dir=$SERVERS/odbc
    mkdir -p "$dir/system"
    cat >"$dir/system/odbcinst.ini" <<EOF
[SQLite3]
Description = SQLite3 ODBC driver
Driver = $(odbcDriverPath libsqliteodbc libsqlite3odbc.so)

[MariaDB Unicode]
Description = MariaDB Connector/ODBC (Unicode)
Driver = $(odbcDriverPath odbc-mariadb libmaodbc.so)

[PostgreSQL Unicode]
Description = PostgreSQL ODBC driver (Unicode)
Driver = $(odbcDriverPath odbc-postgresql psqlodbcw.so)

[FreeTDS]
Description = FreeTDS driver (TDS protocol)
Driver = $(odbcDriverPath tdsodbc libtdsodbc.so)
EOF
    : >"$dir/system/odbc.ini"
    # Passwords are not written here: the tests pass them when they connect.
    cat >"$dir/odbc.ini" <<EOF
[TavrinMariaDB]
Description = Tavrin test MariaDB server
Driver = MariaDB Unicode
Server = 127.0.0.1
Port = $MYSQL_PORT
Database = $TEST_DATABASE
User = $TEST_USER

[TavrinPostgreSQL]
Description = Tavrin test PostgreSQL server
Driver = PostgreSQL Unicode
Servername = 127.0.0.1
Port = $PG_PORT
Database = $TEST_DATABASE
Username = $TEST_USER
SSLmode = require
EOF
    export ODBCSYSINI=$dir/system
    export ODBCINI=$dir/odbc.ini
}

# --- start ---------------------------------------------------------------------

startTestServers() {
    clearStaleServerFolders
    SERVERS=$(mktemp -d "$SERVERS_PARENT/tavrin-servers.XXXXXX")
    echo $$ >"$SERVERS/owner.pid"
    chmod 711 "$SERVERS"
    makeCertificates
    MYSQL_PASSWORD=$(openssl rand -hex 16)
    PG_PASSWORD=$(openssl rand -hex 16)
    startMariaDb
    setUpMariaDb
    tavrinLog "MariaDB test server ready on 127.0.0.1:$MYSQL_PORT"
    startPostgres
    setUpPostgres
    tavrinLog "PostgreSQL test server ready on 127.0.0.1:$PG_PORT"
    writeOdbcConfiguration

    export TAVRIN_TEST_MYSQL_HOST=127.0.0.1
    export TAVRIN_TEST_MYSQL_PORT=$MYSQL_PORT
    export TAVRIN_TEST_MYSQL_USER=$TEST_USER
    export TAVRIN_TEST_MYSQL_PASSWORD=$MYSQL_PASSWORD
    export TAVRIN_TEST_MYSQL_DATABASE=$TEST_DATABASE
    export TAVRIN_TEST_MYSQL_SSL_CA=$SERVERS/tls/ca.crt
    export TAVRIN_TEST_MYSQL_SSL_WRONG_CA=$SERVERS/tls/wrong-ca.crt
    export TAVRIN_TEST_PG_HOST=127.0.0.1
    export TAVRIN_TEST_PG_PORT=$PG_PORT
    export TAVRIN_TEST_PG_USER=$TEST_USER
    export TAVRIN_TEST_PG_PASSWORD=$PG_PASSWORD
    export TAVRIN_TEST_PG_DATABASE=$TEST_DATABASE
    export TAVRIN_TEST_PG_SSL_CA=$SERVERS/tls/ca.crt
    export TAVRIN_TEST_PG_SSL_WRONG_CA=$SERVERS/tls/wrong-ca.crt
}
