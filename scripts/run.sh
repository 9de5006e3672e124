#!/usr/bin/env bash
# Command 1 of the README: installs what is missing to build and run Tavrin,
# builds the Release build in build/, registers the COM servers (the project
# engine and the schema reader) and starts tavrin with the given arguments.
# Without a display it builds, then says how to start it under Xvfb.
set -euo pipefail
TAVRIN_SCRIPT_NAME=run.sh
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BUILD_DIR=$TAVRIN_ROOT/build
BIN_DIR=$BUILD_DIR/bin

# Arguments used when none are given: the sample project. tavrin-sample makes
# the SQLite sample database and its project (sample.lum in the documents
# folder's Tavrin2023/Sample) through the engine and the schema reader, both
# registered above; where it cannot, tavrindemo writes the demo project of the
# engine's fixture builder (demo.lum in Tavrin2023, no database needed). An
# existing sample is left as the user last saved it. Without either, tavrin
# starts without a project.
sampleProjectArguments() {
    local tool sample
    for tool in tavrin-sample tavrindemo; do
        [[ -x $BIN_DIR/$tool ]] || continue
        if sample=$("$BIN_DIR/$tool") && [[ -n $sample ]]; then
            printf '%s\n' "$sample"
            return 0
        fi
        tavrinLog "warning: $tool could not write its sample project"
    done
    tavrinLog "note: no sample project; starting without a project"
}

# shellcheck disable=SC2086 # the list is a word list on purpose
tavrinInstallMissing $TAVRIN_PACKAGES

tavrinClearForeignBuild "$BUILD_DIR"
cmake -S "$TAVRIN_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_SANITIZE=OFF \
    -DTAVRIN_BUILD_TESTS=OFF || tavrinDie "configuring $BUILD_DIR failed"
cmake --build "$BUILD_DIR" --parallel "$TAVRIN_JOBS" || tavrinDie "the build failed"
[[ -x $BIN_DIR/tavrin ]] || tavrinDie "the build did not produce $BIN_DIR/tavrin"

# Registration writes the class ids into the registry store, where the program
# finds the engine and the engine finds the schema reader. It is repeated on
# every start so that a rebuilt library is always the registered one.
for server in libqelvo20.so libOrlenta.so; do
    if [[ ! -x $BIN_DIR/regsvr ]]; then
        tavrinLog "note: the registration tool is not built yet; $server not registered"
    elif [[ ! -f $BIN_DIR/$server ]]; then
        tavrinLog "note: $server is not built yet; not registered"
    elif ! "$BIN_DIR/regsvr" "$BIN_DIR/$server"; then
        tavrinLog "warning: registering $server failed; tavrin starts without it"
    fi
done

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
    tavrinLog "Tavrin is built, but there is no display (DISPLAY and WAYLAND_DISPLAY are empty)."
    tavrinLog "Start it on a virtual display instead:  xvfb-run -a bash scripts/run.sh"
    exit 2
fi

args=("$@")
if [[ $# -eq 0 ]]; then
    mapfile -t args < <(sampleProjectArguments)
fi
tavrinLog "starting $BIN_DIR/tavrin ${args[*]}"
exec "$BIN_DIR/tavrin" "${args[@]}"
