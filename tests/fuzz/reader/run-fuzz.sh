#!/usr/bin/env bash
# Builds the project-file reader with clang, libFuzzer and the address and
# undefined-behaviour sanitizers in its own folder, then fuzzes it for a bounded
# time from the seed corpus. Non-zero when the fuzzer finds anything.
#   run-fuzz.sh <build folder> [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run-fuzz.sh <build folder> [seconds]}
seconds=${2:-60}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here/standalone" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target fuzz_project_reader -j4
mkdir -p "$build/corpus"
cd "$build"
exec "$build/run/fuzz_project_reader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$build/corpus" "$here/corpus"
