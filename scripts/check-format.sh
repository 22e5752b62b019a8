#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format makes of it (files that are
# not in git yet, generated or scratch ones, are not ours to judge).
set -euo pipefail
cd "$(dirname "$0")/.."
# (a tracked file deleted in the worktree is skipped)
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | while read -r f; do [[ -f "$f" ]] && echo "$f"; done)
((${#files[@]} == 0)) && exit 0
clang-format --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files checked"
