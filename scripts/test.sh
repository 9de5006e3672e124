#!/usr/bin/env bash
# Command 2 of the README: installs what the tests need, builds build-test
# (Debug, AddressSanitizer and UndefinedBehaviorSanitizer), starts throw-away
# MariaDB and PostgreSQL servers on loopback, runs every test with ctest, prints
# one summary line and exits with ctest's status.
#
# The servers live in a temporary folder with their own data, sockets, pid files
# and TLS certificates; no system instance or system configuration is touched,
# and a trap stops them and removes the folder on every way out. The tests reach
# them through the TAVRIN_TEST_* variables, ODBCSYSINI and ODBCINI (see
# tests/support/testservers.h). CI passes through unchanged: under CI=true a test
# that needs a server fails instead of skipping.
#
# Tunables: TAVRIN_SERVER_WAIT_SECONDS (start-up wait per server, default 60),
# TAVRIN_CTEST_TIME_LIMIT (bound on the whole ctest run, default 1800 s),
# TAVRIN_CTEST_REGEX (run only the tests whose names match, for a quicker turn
# while working on one area; unset runs every test).
set -euo pipefail
TAVRIN_SCRIPT_NAME=test.sh
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BUILD_DIR=$TAVRIN_ROOT/build-test
CTEST_TIME_LIMIT=${TAVRIN_CTEST_TIME_LIMIT:-1800}

startTime=$(date +%s)
elapsed() { echo $(($(date +%s) - $1)); }

# shellcheck source=scripts/testservers.sh
source "$TAVRIN_ROOT/scripts/testservers.sh"

# --- the run -----------------------------------------------------------------

[[ $(id -u) -eq 0 ]] || tavrinDie "run as root: the test servers need a system user and packages may need installing"

# shellcheck disable=SC2086 # the lists are word lists on purpose
tavrinInstallMissing $TAVRIN_PACKAGES $TAVRIN_TEST_PACKAGES
for tool in mariadb-install-db mariadbd mariadb-admin mariadb openssl runuser useradd ctest; do
    command -v "$tool" >/dev/null || tavrinDie "$tool not found after installing packages"
done

# Node.js and npm: the image may bring its own (Debian's npm would conflict with it).
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    tavrinInstallMissing nodejs npm
fi

buildStart=$(date +%s)
tavrinClearForeignBuild "$BUILD_DIR"
cmake -S "$TAVRIN_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=ON \
    || tavrinDie "configuring $BUILD_DIR failed"
cmake --build "$BUILD_DIR" --parallel "$TAVRIN_JOBS" || tavrinDie "the build failed"
buildSeconds=$(elapsed "$buildStart")
source "$TAVRIN_ROOT/scripts/editortools.sh"
installEditorTools "$BUILD_DIR" "$TAVRIN_ROOT"

# The style-sheet tools at the versions of the committed lock, installed again
# only when the lock changed.
installNodeTools() {
    local source=$TAVRIN_ROOT/tests/support/nodetools target=$BUILD_DIR/nodetools
    if [[ -d $target/node_modules/.bin ]] && cmp -s "$source/package-lock.json" "$target/package-lock.json"; then
        return 0
    fi
    rm -rf "$target"
    mkdir -p "$target"
    cp "$source/package.json" "$source/package-lock.json" "$target/"
    (cd "$target" && npm ci --ignore-scripts --no-audit --no-fund) || {
        rm -rf "$target"
        tavrinLog "npm ci of the style-sheet tools failed; the tests that need them will skip (or fail under CI)"
        return 0
    }
}
installNodeTools
[[ -d $BUILD_DIR/nodetools/node_modules/.bin ]] && export TAVRIN_TEST_NODE_TOOLS=$BUILD_DIR/nodetools/node_modules

serversStart=$(date +%s)
startTestServers
serversSeconds=$(elapsed "$serversStart")

testsStart=$(date +%s)
tavrinLog "running the tests (CI=${CI:-unset}, $TAVRIN_JOBS jobs)"
set +e
(cd "$BUILD_DIR" && timeout --kill-after=30 "$CTEST_TIME_LIMIT" \
    ctest --output-on-failure --no-tests=error --parallel "$TAVRIN_JOBS" \
        ${TAVRIN_CTEST_REGEX:+--tests-regex "$TAVRIN_CTEST_REGEX"}) 2>&1 | tee "$SERVERS/ctest.log"
ctestStatus=${PIPESTATUS[0]}
set -e
testsSeconds=$(elapsed "$testsStart")

summary=$(grep -E '^[0-9]+% tests passed' "$SERVERS/ctest.log" | tail -n1 || true)
[[ $ctestStatus -eq 124 ]] && summary="ctest stopped after the ${CTEST_TIME_LIMIT} s bound"
[[ -n $summary ]] || summary="ctest exited with status $ctestStatus"
if [[ $ctestStatus -eq 0 ]]; then verdict=PASSED; else verdict=FAILED; fi
echo "Tavrin tests $verdict: $summary (build ${buildSeconds} s, servers ${serversSeconds} s," \
    "tests ${testsSeconds} s, total $(elapsed "$startTime") s)"
exit "$ctestStatus"
