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

# The working folder as the template package leaves it: the documents the
# program reads (src/, themes/, languages/, code/; files the user changed are
# kept), the core script as node_modules/@tavrin/core, the template folder
# templates/aspnetcore and the style-sheet tools at the pinned versions.
installTemplate() {
    local working=${XDG_DATA_HOME:-$HOME/.local/share}/Tavrin2023 tools
    mkdir -p "$working/node_modules/@tavrin" "$working/templates" "$working/node_modules/.bin"
    cp -rn "$TAVRIN_ROOT/template/working/." "$working/"
    rm -rf "$working/node_modules/@tavrin/core" "$working/templates/aspnetcore"
    cp -r "$TAVRIN_ROOT/template/core" "$working/node_modules/@tavrin/core"
    cp -r "$TAVRIN_ROOT/template/aspnetcore" "$working/templates/aspnetcore"
    command -v npm >/dev/null || { tavrinLog "note: npm is missing; style sheets cannot be compiled"; return 0; }
    tools=$working/.tools
    if ! cmp -s "$TAVRIN_ROOT/tests/support/nodetools/package-lock.json" "$tools/package-lock.json"; then
        rm -rf "$tools"
        mkdir -p "$tools"
        cp "$TAVRIN_ROOT/tests/support/nodetools/package.json" "$TAVRIN_ROOT/tests/support/nodetools/package-lock.json" "$tools/"
        (cd "$tools" && npm ci --ignore-scripts --no-audit --no-fund) ||
            { tavrinLog "warning: the style-sheet tools could not be installed"; return 0; }
    fi
    local tool
    for tool in sass rtlcss cleancss; do
        ln -sfn "$tools/node_modules/.bin/$tool" "$working/node_modules/.bin/$tool"
    done
}

# shellcheck disable=SC2086 # the list is a word list on purpose
tavrinInstallMissing $TAVRIN_PACKAGES
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    tavrinInstallMissing nodejs npm
fi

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

installTemplate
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
