#!/usr/bin/env bash
# Builds the benchmarks (Release, no sanitizer) in build-bench, starts the same
# throw-away MariaDB and PostgreSQL servers as scripts/test.sh and runs the
# speed benchmarks of loading, opening and showing a project in one run:
#
#   bench_gettable    the engine's LoadDB of generated 1,000- and 5,000-table
#                     databases of every kind beside one all-columns catalogue
#                     query, the statements sent, and the growth between sizes;
#                     then, under callgrind, the instructions this process
#                     spends in LoadDB at each size (a count that, unlike the
#                     clock, neither the machine's load nor its caches move)
#   bench_enginefile  a .lum project of 1,000 and 5,000 tables opened beside
#                     xmllint --noout of the same file
#   bench_grids       the project tree and the tables grid beside the engine's
#                     Load of a 1,000-table project
#   bench_firstpaint  the main window's first paint with no project, the sample
#                     and a 1,000-table project, beside a bare Qt main window
#
# Figures only: nothing here passes or fails. Run as root (the servers need a
# system user). Arguments are passed to bench_gettable (e.g. --kinds sqlite,
# --tables 1000, --repeat 5).
set -euo pipefail
TAVRIN_SCRIPT_NAME=bench.sh
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=scripts/testservers.sh
source "$TAVRIN_ROOT/scripts/testservers.sh"

BUILD_DIR=$TAVRIN_ROOT/build-bench

[[ $(id -u) -eq 0 ]] || tavrinDie "run as root: the test servers need a system user and packages may need installing"
# shellcheck disable=SC2086 # the lists are word lists on purpose
tavrinInstallMissing $TAVRIN_PACKAGES $TAVRIN_TEST_PACKAGES libxml2-utils valgrind

tavrinClearForeignBuild "$BUILD_DIR"
cmake -S "$TAVRIN_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_SANITIZE=OFF \
    || tavrinDie "configuring $BUILD_DIR failed"
cmake --build "$BUILD_DIR" --parallel "$TAVRIN_JOBS" \
    --target bench_gettable bench_enginefile bench_grids bench_firstpaint \
    || tavrinDie "the build failed"

startTestServers

echo "== $(nproc) cores, $(uname -m), load average $(cut -d' ' -f1-3 /proc/loadavg)"
bin=$BUILD_DIR/bin
echo "== schema loads"
"$bin/bench_gettable" --skip-dump --kinds sqlite,mariadb,postgresql,odbc "$@"

# The client's instructions in one LoadDB of the size (the server's work is not counted).
loadInstructions() {
    local kind=$1 tables=$2 out
    out=$(mktemp)
    valgrind --tool=callgrind --instr-atstart=no --toggle-collect='qelvo::FEN::LoadDB*' --callgrind-out-file="$out" \
        "$bin/bench_gettable" --skip-dump --kinds "$kind" --tables "$tables" --repeat 1 >/dev/null 2>&1 || true
    sed -n 's/^totals: *//p' "$out"
    rm -f "$out"
}
echo "== instructions in LoadDB (callgrind, one load per size)"
for kind in sqlite mariadb postgresql; do
    small=$(loadInstructions "$kind" 1000)
    large=$(loadInstructions "$kind" 5000)
    if [[ -n $small && -n $large ]]; then
        awk -v k="$kind" -v s="$small" -v l="$large" \
            'BEGIN { printf "  %-10s 1000 tables %6.0f M, 5000 tables %6.0f M: grows %.2f times\n", k, s / 1e6, l / 1e6, l / s }'
    else
        echo "  $kind: not measured"
    fi
done
echo "== .lum open"
for tables in 1000 5000; do
    "$bin/bench_enginefile" "$tables" 20 "" 5
done
export QT_QPA_PLATFORM=offscreen TAVRIN_BIN_DIR=$bin
echo "== project display"
"$bin/bench_grids"
echo "== first paint"
"$bin/bench_firstpaint"
