#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for SECONDS (default 600), one after another, at low priority.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 60 config replay
#
# Seed corpora are written by the data kit at build time (build-fuzz/fuzz/seeds/TARGET); what a
# run finds grows in build-fuzz/fuzz/corpus/TARGET and is kept for the next run. Crashes, hangs
# (over 10 s) and memory blow-ups land in build-fuzz/fuzz/findings/TARGET, the run's output in
# build-fuzz/fuzz/logs/TARGET.log. The summary lists executions, coverage and findings per target;
# the script fails when anything was found.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${1:-600}
[ $# -gt 0 ] && shift
case "$seconds" in ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number" >&2; exit 2 ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUMBREL_FUZZ=ON -DLUMBREL_TESTS=OFF -DLUMBREL_BENCH=OFF >/dev/null
fi
nice -n 10 cmake --build "$build" --target fuzz_all

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz_*; do
    name=$(basename "$program")
    [ -x "$program" ] && [ "$name" != fuzz_seeds ] && targets+=("${name#fuzz_}")
  done
fi

work="$build/fuzz"
mkdir -p "$work/logs"
summary="$work/summary.txt"
printf '%-16s %12s %10s %8s %8s %9s  %s\n' target executions exec/s cov ft new findings > "$summary"
found=0
for t in "${targets[@]}"; do
  program="$build/fuzz_$t"
  if [ ! -x "$program" ]; then echo "fuzz.sh: no target $t" >&2; exit 2; fi
  mkdir -p "$work/corpus/$t" "$work/findings/$t"
  log="$work/logs/$t.log"
  echo "fuzz.sh: $t for $seconds s"
  before=$(find "$work/findings/$t" -type f | wc -l)
  set +e
  nice -n 10 "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/findings/$t/" "$work/corpus/$t" "$work/seeds/$t" >"$log" 2>&1
  status=$?
  set -e
  after=$(find "$work/findings/$t" -type f | wc -l)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  added=$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  findings=$((after - before))
  if [ "$status" -ne 0 ] && [ "$findings" -eq 0 ]; then findings=1; fi
  [ "$findings" -gt 0 ] && found=1
  printf '%-16s %12s %10s %8s %8s %9s  %s\n' "$t" "${runs:--}" "${rate:--}" "${cov:--}" "${ft:--}" \
    "${added:--}" "$findings" >> "$summary"
  if [ "$findings" -gt 0 ]; then
    grep -E '^==[0-9]+==ERROR|SUMMARY|check failed|deadly signal|timeout' "$log" | head -n 5 || true
  fi
done
cat "$summary"
exit "$found"
