#!/usr/bin/env bash
# Runs every benchmark twice with its default arguments (those of the README's
# figures) from the run folder and prints the lines with its figures, each run
# with the load average before and after it. The whole output of each run goes
# to a log folder. A benchmark that stops with an error is reported and the
# rest still run; the exit status is then 1.
# Usage: bench/run-all.sh [RUN_FOLDER [LOG_FOLDER]] (default build/run beside
# this folder, and a new folder under the temporary directory).
set -u
here=$(cd "$(dirname "$0")" && pwd)
run=$(cd "${1:-$here/../build/run}" && pwd) || exit 1
logs=${2:-$(mktemp -d "${TMPDIR:-/tmp}/bench-run-all.XXXXXX")}
mkdir -p "$logs"
cd "$run" || exit 1

# Name, arguments, and the pattern of the lines that carry its figures.
benchmarks=(
  "bench_load||/ |loads:"
  "bench_legacy_load||/ |both readers"
  "bench_legacy_start||/ |covers"
  "bench_legacy_start|--point-records=20000|/ |covers"
  "bench_frame||/ |covered|drawing area|consecutive frames:"
  "bench_frame|--soak=600|growth|drawing area|^frame (1|10|50|100|300|600):"
  "bench_import||: import |/ plain ReadFile|device alone|every repetition"
  "bench_labels_velmora||/ |change with names"
  "bench_labels_lumora||/ |change with names"
  "bench_picking||parallel/|reads/|load average"
  "bench_smoothing||^BM_"
  "text_bench||^BM_"
)

load() { cut -d' ' -f1-3 /proc/loadavg; }
status=0
for entry in "${benchmarks[@]}"; do
  IFS='|' read -r name args _ <<<"$entry"
  pattern=${entry#"$name|$args|"}  # the rest, bars and all
  for attempt in 1 2; do
    log="$logs/$name${args:+-${args//[^a-z0-9]/}}-$attempt.txt"
    echo "== $name $args (run $attempt), load average before: $(load)"
    # shellcheck disable=SC2086  # the arguments are words
    ./"$name" $args >"$log" 2>&1
    code=$?
    grep -E -- "$pattern" "$log" | sed 's/^/   /'
    if [ "$code" -ne 0 ]; then
      echo "   FAILED with status $code:"
      grep -E "did not do the work|error|cannot" "$log" | sed 's/^/   /'
      status=1
    fi
    echo "   load average after: $(load)"
  done
done
echo "whole outputs: $logs"
exit "$status"
