#!/usr/bin/env bash
# Checks the tracked C++ files against the repository's .clang-format without changing any: prints
# each file that would change and exits 1 if there is one. CLANG_FORMAT picks the program.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
    echo "check_format: $clang_format not found (install clang-format, or set CLANG_FORMAT)" >&2
    exit 2
fi
differ=0
while IFS= read -r -d '' file; do
    if ! "$clang_format" --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
        echo "$file"
        differ=1
    fi
done < <(git ls-files -z -- '*.cpp' '*.cc' '*.cxx' '*.h' '*.hpp')
if [ "$differ" -ne 0 ]; then
    echo "check_format: the files above differ from .clang-format (clang-format -i FILE formats one)" >&2
fi
exit "$differ"
