#!/usr/bin/env bash
# Tests, tools, benchmarks, fuzz targets and the harness reach other folders' headers
# through the build's include paths (the harness, fuzz_entry_points and engine targets),
# never by a path that climbs out of their own folder. Prints every such line; fails if
# there is one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\.\./' tests tools bench fuzz harness desktop \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc'; then
    echo "check-includes: include these through the build's include paths instead" >&2
    exit 1
fi

# The screens go to one another through the router (Classes/ScreenRouter.h): no screen's
# code includes another screen's header.
screens=(LoadLayer MainMenuLayer SelectWorldScene StageScene GameResultScene PauseScene PlayGameLayer)
own() {   # the screen a file of Classes/ belongs to
    case "$1" in
        LevelPages) echo GameResultScene ;;
        PlayHud) echo PlayGameLayer ;;
        *) echo "$1" ;;
    esac
}
found=0
for file in "${screens[@]}" LevelPages PlayHud MaskScene; do
    for other in "${screens[@]}"; do
        [ "$other" = "$(own "$file")" ] && continue
        if grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$other\.h\"" "Classes/$file.cpp" "Classes/$file.h" 2>/dev/null; then
            echo "check-includes: Classes/$file includes $other.h; go there through ScreenRouter.h" >&2
            found=1
        fi
    done
done
exit "$found"
