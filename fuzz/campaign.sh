#!/usr/bin/env bash
# A fuzzing campaign: each target given runs on its corpus until it has had SECONDS of processor
# time (not of the clock, so a busy machine does not shorten it), then its corpus and what it
# found are minimised together into fuzz/corpus/<name> (libFuzzer -merge=1 into an empty folder:
# the fewest inputs that keep every feature; named inputs, seeds and faults once found, always
# stay). A line per target tells its executions, processor seconds and the corpus before and
# after; a crash stops the campaign with the target's output. Interrupted (Ctrl+C, kill), it stops
# the target running, merges what that found, and ends.
#
#   fuzz/campaign.sh BUILD_DIR SECONDS TARGET...     e.g. fuzz/campaign.sh build-fuzz 1800 open_flow
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1
budget=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/vocara-campaign-XXXXXX")
trap 'rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)
stopping=0
pid=
trap 'stopping=1; [[ -n $pid ]] && kill -INT "$pid" 2>/dev/null' INT TERM

for name in "$@"; do
    ((stopping)) && break
    fuzzer="$build/fuzz/${name}_fuzz"
    corpus="$root/fuzz/corpus/$name"
    found="$work/$name"
    mkdir -p "$found" "$corpus"
    before=$(find "$corpus" -type f | wc -l)
    (cd "$work" && exec "$fuzzer" -print_final_stats=1 -max_total_time=$((budget * 4)) \
        "$found" "$corpus" >"$work/$name.log" 2>&1) &
    pid=$!
    used=0
    while kill -0 "$pid" 2>/dev/null; do
        # utime and stime, the 14th and 15th fields of the process's stat line.
        if stat=$(cat "/proc/$pid/stat" 2>/dev/null); then
            stat=${stat##*) }
            read -r -a fields <<<"$stat"
            used=$(((fields[11] + fields[12]) / ticks))
            if ((used >= budget)); then
                kill -INT "$pid" 2>/dev/null || true
            fi
        fi
        sleep 5 &
        wait $! || true
    done
    status=0
    while ! wait "$pid"; do
        status=$?
        # A wait that a signal cut short: the target is still ending.
        kill -0 "$pid" 2>/dev/null || break
    done
    pid=
    # The final count where libFuzzer printed it; its progress lines come at powers of two.
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -1)
    [[ -n $executions ]] || executions=$(grep -o '^#[0-9]*' "$work/$name.log" | tail -1 | tr -d '#')
    if grep -q 'ERROR: \|deadly signal\|Test unit written' "$work/$name.log"; then
        cat "$work/$name.log" >&2
        echo "$name: a fault was found (exit $status); its input is in $work" >&2
        trap - EXIT
        exit 1
    fi
    # The corpus and what was found, merged into an empty folder: the fewest inputs that keep
    # every feature. Inputs with a name of their own (seeds, faults once found) stay whatever
    # they add; the rest of the corpus becomes the merged set.
    mkdir -p "$work/$name.min"
    "$fuzzer" -merge=1 "$work/$name.min" "$corpus" "$found" >"$work/$name.merge.log" 2>&1
    find "$corpus" -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
    for input in "$work/$name.min"/*; do
        [[ -e $input ]] || continue
        # Not again where a named input holds it already.
        [[ -n $(find "$corpus" -maxdepth 1 -type f -size "$(stat -c %s "$input")c" \
                -exec cmp -s "$input" {} \; -print -quit) ]] ||
            cp "$input" "$corpus/"
    done
    after=$(find "$corpus" -type f | wc -l)
    echo "$name: ${executions:-0} executions in ${used} s of processor time;" \
        "corpus $before -> $after files"
done
