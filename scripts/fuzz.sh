#!/usr/bin/env bash
# Runs each fuzz target of build/fuzz for FUZZ_SECONDS (60 unless told) on JOBS cores (all unless
# told), from its seeds in tests/fuzz/corpus and what earlier runs found in build/fuzz/corpus.
# FUZZ_TARGETS may name some targets. Whatever makes a target crash, leak, hang or take more memory
# than the limits below is left in build/fuzz/findings/<target>/, with the target's log; it then
# exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-$(nproc)}
bin=build/fuzz/tests
findings=build/fuzz/findings
if [ -n "${FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<<"$FUZZ_TARGETS"
else
    targets=()
    for corpus in tests/fuzz/corpus/*/; do
        targets+=("$(basename "$corpus")")
    done
fi
# The largest block that a reader may take as designed is the bitmap of an image of the longest
# side, 8192 x 8192 in RGBA: 256 MB. No decoder, conversion or texture upload takes more at once,
# and a download or a cache body is at most 64 MB, so any larger block is a finding. libFuzzer
# flags a block whose size in whole megabytes reaches the limit, so the bitmap passes at 257.
largest_block_mb=257
# What a target holds with one such bitmap: the raster tile's, with its packed copy, its texture and
# the map view, peaks near 900 MB, the address sanitizer's shadow and quarantine included. The rest
# leaves room for the run's own corpus and heap.
memory_mb=1536
# The address sanitizer keeps freed blocks, 256 MB of them by default, and returns little to the
# system: that would count against the memory limit, which is for what a target holds.
export ASAN_OPTIONS=${ASAN_OPTIONS:-intercept_tls_get_addr=0:quarantine_size_mb=64:allocator_release_to_os_interval_ms=500}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer || true)}

found=()
for target in "${targets[@]}"; do
    out="$findings/$target"
    work="build/fuzz/corpus/$target"
    # What an earlier run found is gone: mended, or kept where it matters, in the seeds.
    rm -rf "$out"
    mkdir -p "$out" "$work"
    options=(-max_total_time="$seconds" -rss_limit_mb="$memory_mb"
             -malloc_limit_mb="$largest_block_mb" -timeout=10 -print_final_stats=1
             -artifact_prefix="$out/")
    [ -f "tests/fuzz/dictionaries/$target.dict" ] && options+=(-dict="tests/fuzz/dictionaries/$target.dict")
    # Several processes share the corpus; each finding is kept and the search goes on.
    [ "$jobs" -gt 1 ] && options+=(-fork="$jobs" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
    echo "Fuzzing $target for ${seconds}s on $jobs cores"
    "$bin/fuzz_$target" "${options[@]}" "$work" "tests/fuzz/corpus/$target" >"$out/log" 2>&1 || true
    # The last line of progress: inputs run, coverage, corpus and memory.
    grep -E '^#[0-9]+' "$out/log" | tail -1 || true
    if compgen -G "$out/[a-z]*-*" >/dev/null; then
        found+=("$target")
    fi
done

if [ ${#found[@]} -gt 0 ]; then
    echo "Findings, in $findings/: ${found[*]}" >&2
    exit 1
fi
echo "No findings in ${#targets[@]} targets."
