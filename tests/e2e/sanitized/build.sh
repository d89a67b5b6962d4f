#!/usr/bin/env bash
# Configures and builds velmora, lumora and pentaro with VELMORA_SANITIZE (ASan
# and UBSan, no recovery) in their own folder, with the tests that run on them.
# Lightly optimised, as the sanitizers recommend, with line tables for the reports.
#   build.sh <source folder> <build folder> [jobs]
set -euo pipefail
source_dir=${1:?usage: build.sh <source folder> <build folder>}
build=${2:?usage: build.sh <source folder> <build folder>}
# One build at a time in the folder: a second run waits, then finds it done.
mkdir -p "$(dirname "$build")"
exec {lock}>"$build.lock"
flock "$lock"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
optimise="-O1 -g1 -DNDEBUG"
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimise" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimise" \
  "${launcher[@]}" >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
jobs=${3:-$(( $(nproc) / 2 ))}
[ "$jobs" -ge 1 ] || jobs=1
cmake --build "$build" --target sanitized_programs -j"$jobs"
