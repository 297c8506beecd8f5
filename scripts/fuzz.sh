#!/usr/bin/env bash
# Runs every libFuzzer target in fuzz/ at once, each for a given time (seconds, default 60),
# seeded from tests/fixtures. Builds them first, with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# into build-sanitize/ (or $LEDGERWICK_FUZZ_BUILD_DIR). Inputs that find new paths are kept in
# <build>/fuzz-corpus/<target>; an input that crashes or breaks an invariant is written to
# <build>/fuzz-artifacts/ and the script fails.
#
#   scripts/fuzz.sh            # 60 s a target
#   scripts/fuzz.sh 30         # 30 s a target
#   scripts/fuzz.sh 600 fuzz_template
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=${LEDGERWICK_FUZZ_BUILD_DIR:-$top/build-sanitize}

if [ ! -f "$build/build.ninja" ] || ! grep -q "LEDGERWICK_FUZZ:BOOL=ON" "$build/CMakeCache.txt"; then
    CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLEDGERWICK_SANITIZE=ON -DLEDGERWICK_FUZZ=ON >/dev/null
fi

# Target and the fixtures folder it is seeded from.
declare -A seeds=(
    [fuzz_template]=report
    [fuzz_ini]=ini
    [fuzz_expression]=expression
    [fuzz_amount]=amount
    [fuzz_version_block]=version
    [fuzz_csv]=csv
)
targets=("$@")
[ ${#targets[@]} -eq 0 ] &&
    targets=(fuzz_template fuzz_ini fuzz_expression fuzz_amount fuzz_version_block fuzz_csv)

"$top/scripts/cmake-build.sh" "$build" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
# Leaks are looked for: only the system font library's own, which it keeps for the life of the
# process, are let through (fuzz/lsan.supp).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/fuzz/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The targets run side by side, one core each, so a CI run spends the time of one.
declare -A pids=()
for target in "${targets[@]}"; do
    corpus="$build/fuzz-corpus/$target"
    artifacts="$build/fuzz-artifacts"
    mkdir -p "$corpus" "$artifacts"
    echo "== $target: ${seconds} s"
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "$corpus" "$top/tests/fixtures/${seeds[$target]}" >"$build/fuzz-$target.log" 2>&1 &
    pids[$target]=$!
done

failed=()
for target in "${targets[@]}"; do
    if ! wait "${pids[$target]}"; then
        echo "== $target failed:"
        tail -n 60 "$build/fuzz-$target.log"
        failed+=("$target")
    else
        echo "== $target:"
        grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz-$target.log" || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]} (inputs in $build/fuzz-artifacts)"
fi
echo "fuzz: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
