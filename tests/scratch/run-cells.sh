#!/bin/bash
# run-cells.sh PROGRAM OUT.tsv : every cell of cells.sh as a process of its own, four at once, niced.
# Each cell's log goes to logs/ beside OUT.tsv, its pictures to pictures/.
program=$(realpath "$1"); out=$(realpath "$2"); folder=$(dirname "$out")
mkdir -p "$folder/logs" "$folder/pictures"
export program out folder
"$(dirname "$0")/cells.sh" | xargs -P 4 -I{} bash -c 'SCRATCH_CELL="{}" SCRATCH_OUT="$out" \
    SCRATCH_PICTURES="$folder/pictures" timeout 600 nice "$program" --gtest_filter=Scratch.Cell \
    > "$folder/logs/$(echo {} | tr " " _).log" 2>&1 || printf "%s\tFAILED\n" "{}" >> "$out"'
