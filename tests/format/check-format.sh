#!/bin/bash
# Fails when a C++ file of the tree is not laid out as .clang-format says.
# Usage: check-format.sh CLANG_FORMAT SOURCE_DIR
# Layout differs between clang-format versions: only the version the tree was
# formatted with (Debian 12's, 14) is asked; another skips (exit 77).
set -euo pipefail
tool=$1
src=$2
version=$("$tool" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$version" != 14 ]; then
    echo "clang-format $version is not 14, the version the tree follows: not checked"
    exit 77
fi
cd "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^tests/data/')
else
    mapfile -t files < <(find . \( -path ./build -o -path ./tests/data \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
bad=0
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if ! "$tool" --dry-run --Werror "$f" >/dev/null 2>&1; then
        echo "not formatted: $f (clang-format -i $f)"
        bad=1
    fi
done
exit $bad
