#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR for 60 s on its seed corpus (fuzz/corpus/<name>)
# and fails when any of them finds a crash, a leak, a sanitizer report or an input
# slower than 5 s. New inputs go to a scratch corpus, never into the seeds;
# findings are kept in BUILD_DIR/fuzz-findings.
#   scripts/fuzz.sh BUILD_DIR
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/fuzz.sh BUILD_DIR"; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd) || exit 2
seconds=${VINDRA_FUZZ_SECONDS:-60}

targets=("$build"/bin/fuzz_*)
[ -x "${targets[0]}" ] || { echo "fuzz: no fuzz targets in $build/bin"; exit 1; }

findings="$build/fuzz-findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=0
summary=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  seeds="$root/fuzz/corpus/${name#fuzz_}"
  dict="$root/fuzz/$name.dict"
  mkdir -p "$scratch/$name"
  args=(-max_total_time="$seconds" -timeout=5 -print_final_stats=1 -artifact_prefix="$findings/$name-")
  [ -f "$dict" ] && args+=(-dict="$dict")
  echo "fuzz: $name for ${seconds}s"
  log="$build/$name.log"
  "$target" "${args[@]}" "$scratch/$name" "$seeds" >"$log" 2>&1
  rc=$?
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$')
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+')
  if [ $rc -eq 0 ]; then
    summary+=("$name: clean, ${runs:-?} runs, coverage ${cov:-?}")
  else
    failed=1
    summary+=("$name: FAILED (exit $rc), see $log and $findings")
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -20
  fi
done

echo "fuzz summary:"
printf '  %s\n' "${summary[@]}"
exit $failed
