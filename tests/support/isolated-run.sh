#!/usr/bin/env bash
# Runs one test program with a registry store, home, configuration, data and
# working folder of its own, removed afterwards.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/work" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
export TAVRIN_REGISTRY_DIR="$scratch/registry"
export TAVRIN_TEST_SCRATCH="$scratch/work"
# Secrets go to the encrypted file of the scratch folder, never a desktop keyring.
export TAVRIN_SECRET_STORE=file
unset DBUS_SESSION_BUS_ADDRESS
cd "$scratch/work"
"$@"
