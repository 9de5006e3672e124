# Sourced by test.sh after the build: installs, once per lock, the pinned
# template renderer (ejs), the Web Push key tool (web-push) and the code editor page package (from the tarball
# the build packed) into the build folder, and exports where the tests find
# them. A failed install leaves the variable unset; the tests that need it skip.

installPinned() { # <name> <source folder with package.json and lock> <target>
    local name=$1 source=$2 target=$3 lock=$2/package-lock.json
    [[ -f $lock ]] || lock=$source/npm-shrinkwrap.json
    if [[ -d $target/node_modules ]] && cmp -s "$lock" "$target/$(basename "$lock")"; then
        return 0
    fi
    rm -rf "$target"
    mkdir -p "$target"
    cp "$source/package.json" "$lock" "$target/"
    (cd "$target" && npm ci --ignore-scripts --no-audit --no-fund >/dev/null 2>&1) || {
        rm -rf "$target"
        tavrinLog "npm ci of $name failed; the tests that need it will skip"
    }
    return 0
}

installEditorTools() {
    local build=$1 root=$2
    installPinned ejs "$root/tests/support/ejs" "$build/ejstool"
    if [[ -x $build/ejstool/node_modules/.bin/ejs ]]; then
        export TAVRIN_TEST_EJS_BIN=$build/ejstool/node_modules/.bin
    fi
    installPinned web-push "$root/tests/support/webpush" "$build/webpushtool"
    if [[ -x $build/webpushtool/node_modules/.bin/web-push ]]; then
        export TAVRIN_TEST_WEBPUSH_MODULES=$build/webpushtool/node_modules
    fi

    # The page as start-up installs it: our tarball with its pinned editor.
    local tarball=$build/bin/tavrin-editor-2023.7.0.tgz target=$build/editorpage
    if [[ -f $tarball ]]; then
        if ! [[ -f $target/node_modules/@tavrin/editor/index.html && -f $target/stamp ]] ||
            ! cmp -s "$root/template/editor/npm-shrinkwrap.json" "$target/stamp" ||
            [[ $tarball -nt $target/stamp ]]; then
            rm -rf "$target"
            mkdir -p "$target"
            (cd "$target" && echo '{"private":true}' >package.json &&
                npm install "$tarball" --ignore-scripts --no-audit --no-fund >/dev/null 2>&1) &&
                cp "$root/template/editor/npm-shrinkwrap.json" "$target/stamp" || {
                rm -rf "$target"
                tavrinLog "installing the code editor page failed; the browser test will skip"
            }
        fi
        if [[ -f $target/node_modules/@tavrin/editor/index.html ]]; then
            export TAVRIN_TEST_EDITOR_MODULES=$target/node_modules
        fi
    fi
    return 0
}
