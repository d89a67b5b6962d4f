#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the address and
# undefined-behaviour sanitizers in their own folder, or fuzzes one of them for
# a bounded time from its seed corpus. Non-zero when the fuzzer finds anything.
#   run-fuzz.sh build <build folder> [jobs]
#   run-fuzz.sh run <build folder> <target> <seed folder> [seconds] [runs]
# Without runs the fuzzer starts from a random seed and keeps what it finds in
# its corpus folder. With runs it walks the same way every time: a fixed seed, a
# fresh corpus and at most that many inputs, so test runs meet the inputs the
# last run met (bar the rare mutation that copies a compared pointer).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:?usage: run-fuzz.sh build|run <build folder> ...}
build=${2:?usage: run-fuzz.sh build|run <build folder> ...}
targets="fuzz_project_reader fuzz_pentaro_files fuzz_model_import fuzz_app_settings"
case "$mode" in
  build)
    # One build at a time in the folder: a second run waits, then finds it done.
    mkdir -p "$(dirname "$build")"
    exec {lock}>"$build.lock"
    flock "$lock"
    flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    # Full optimisation for the fuzzing speed; line tables are all that reports need.
    optimise="-O2 -gline-tables-only -DNDEBUG"
    cmake -S "$here/standalone" -B "$build" -G Ninja \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimise" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimise" > "$build.configure.log" 2>&1 ||
      { cat "$build.configure.log"; exit 1; }
    # shellcheck disable=SC2086
    exec cmake --build "$build" --target $targets -j"${3:-${FUZZ_BUILD_JOBS:-2}}"
    ;;
  run)
    target=${3:?usage: run-fuzz.sh run <build folder> <target> <seed folder> [seconds]}
    seeds=${4:?usage: run-fuzz.sh run <build folder> <target> <seed folder> [seconds]}
    seconds=${5:-20}
    runs=${6:-}
    corpus="$build/corpus/$target"
    walk=()
    if [ -n "$runs" ]; then
      corpus="$build/replay-corpus/$target"
      rm -rf "$corpus"
      walk=(-seed=1 -runs="$runs")
    fi
    mkdir -p "$corpus" "$build/work/$target"
    # Leaks that are not ours to mend are listed beside the seeds.
    suppressions="$(dirname "$seeds")/lsan.supp"
    if [ -f "$suppressions" ]; then export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"; fi
    # The targets write every input to a file in the temporary folder: a memory
    # filesystem where there is one, since on a journalled disk each rewrite of a
    # file waits for the disk.
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
      TMPDIR=$(mktemp -d "/dev/shm/fuzz-$target-XXXXXX")
      export TMPDIR
      trap 'rm -rf "$TMPDIR"' EXIT
    fi
    # Each target works in a folder of its own: some write files beside their input.
    cd "$build/work/$target"
    # Assimp reserves room from counts in the file before it reads what they count
    # (9 GB for a 583-byte DXF, never touched). In the program a reservation that
    # finds no memory throws std::bad_alloc and the import fails alone: here too,
    # so the import's single allocations are not capped; what it really uses is.
    limits=()
    if [ "$target" = fuzz_model_import ]; then
      export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1"
      limits=(-malloc_limit_mb=1048576)
    fi
    "$build/run/$target" "${walk[@]}" "${limits[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=8192 -print_final_stats=1 "$corpus" "$seeds"
    ;;
  *) echo "usage: run-fuzz.sh build|run <build folder> ..." >&2; exit 2 ;;
esac
