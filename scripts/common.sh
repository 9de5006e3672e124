# shellcheck shell=bash disable=SC2034 # the variables are used by the scripts that source this
# Shared by scripts/run.sh and scripts/test.sh: the Debian packages the project
# needs and the steps both commands take before they build. Sourced, not run.

# What the build and the program need at run time (Qt SQL drivers and ODBC
# drivers included: the program connects through them). Add a package here when
# the code starts to use it.
TAVRIN_PACKAGES="cmake ninja-build g++ git openssl
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-svg-dev libqscintilla2-qt6-dev
  libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-psql libqt6sql6-odbc
  libpcre2-dev libmariadb-dev libpq-dev libsqlite3-dev sqlite3
  unixodbc unixodbc-dev odbc-mariadb odbc-postgresql libsqliteodbc tdsodbc
  libssl-dev libsodium-dev qtkeychain-qt6-dev libcmark-dev
  xvfb xauth xdg-utils"

# What only the tests need on top: the database servers that scripts/test.sh
# starts on loopback.
TAVRIN_TEST_PACKAGES="mariadb-server postgresql"

TAVRIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
TAVRIN_JOBS=${TAVRIN_JOBS:-$(nproc 2>/dev/null || echo 4)}

tavrinLog() { printf '%s: %s\n' "${TAVRIN_SCRIPT_NAME:-tavrin}" "$*" >&2; }
tavrinDie() {
    tavrinLog "ERROR: $*"
    exit 1
}

# Installs the packages that dpkg does not list as installed. The package lists
# are refreshed once, and only when something is missing, so that a second run
# on a ready machine needs no network.
tavrinInstallMissing() {
    local missing=() package
    for package in "$@"; do
        dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    tavrinLog "installing missing packages: ${missing[*]}"
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || tavrinDie "not root and no sudo: install as root: apt-get install ${missing[*]}"
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q || tavrinDie "apt-get update failed"
    "${sudo[@]}" apt-get install -y -q "${missing[@]}" \
        || tavrinDie "apt-get install failed for: ${missing[*]}"
}

# A build folder configured from another source tree (a clone elsewhere that was
# copied here, say) would build the wrong sources, so it is cleared first; so is
# one made with another generator, which cmake refuses to reuse.
tavrinClearForeignBuild() {
    local buildDir=$1 cache="$1/CMakeCache.txt" home generator
    [[ -f $cache ]] || return 0
    home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
    generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")
    if [[ $home != "$TAVRIN_ROOT" || $generator != "Ninja" ]]; then
        tavrinLog "clearing $buildDir (configured for '${home}' with '${generator}')"
        rm -rf -- "$buildDir"
    fi
}
