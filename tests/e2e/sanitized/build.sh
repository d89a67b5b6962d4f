#!/usr/bin/env bash
# Configures and builds velmora, lumora and pentaro with VELMORA_SANITIZE (ASan
# and UBSan, no recovery) in their own folder.
#   build.sh <source folder> <build folder>
set -euo pipefail
source_dir=${1:?usage: build.sh <source folder> <build folder>}
build=${2:?usage: build.sh <source folder> <build folder>}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON \
  "${launcher[@]}" >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
jobs=$(( $(nproc) / 2 ))
[ "$jobs" -ge 1 ] || jobs=1
cmake --build "$build" --target velmora lumora pentaro -j"$jobs"
