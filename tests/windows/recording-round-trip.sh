#!/bin/sh
# The round trip of a recording: plays each scenario on the real Brimmaloch.asi under Wine with
# recording on (the loader and the stand-in host, in a game folder whose Brimmaloch.ini says so),
# checks that its calls and trace are those of the unrecorded Linux run, then on Linux that the
# new recording replays with the trace of `brimmaloch-sim run` of
# the scenario and the same calls, and that its import runs with the same trace. Each run must
# add one new file to Brimmaloch-recordings/ and leave every earlier one as it was.
#
#   recording-round-trip.sh SIM RUN_UNDER_WINE PREFIX LOADER ASI WORKDIR FIRST-FRAME
#                           [--dirty-high-half] [--import-only] SCENARIO...
#
# FIRST-FRAME: the frame the recording starts at (1: from the script's start; later: a record key
# in the scenario). The Linux run plays under the same Brimmaloch.ini as the .asi.
# --dirty-high-half: the stand-in host leaves the high half of every 32-bit result dirty, as the
# game does; the .asi must still make the calls and trace of the tidy Linux run, and the replay's
# calls are not compared (a name's hash shows its whole slot, dirt and all).
# --import-only: the recording is imported and its scenario run, but not replayed.
# Exits 77 (a skip) when SIM does not exist.
# shellcheck disable=SC2119 # the functions of wine-run.sh take optional arguments
set -u

# shellcheck source=tests/windows/wine-run.sh
. "$(dirname "$0")/wine-run.sh"
wine_arguments "$@"
first=$7
shift 7
dirty=""
replay=1
while [ $# -gt 0 ]; do
    case $1 in
    --dirty-high-half) dirty=--dirty-high-half ;;
    --import-only) replay=0 ;;
    *) break ;;
    esac
    shift
done
skip_without_sim

for scenario in "$@"; do
    name=$(basename "$scenario" .json)
    mkdir -p "$recordings"
    ls "$recordings" >"$work/$name.before"
    for earlier in "$recordings"/*.bmrec; do
        [ -f "$earlier" ] && cksum "$earlier"
    done >"$work/$name.sums"
    # shellcheck disable=SC2086
    play_under_wine_or_fail $dirty
    ls "$recordings" >"$work/$name.after"
    new=$(comm -13 "$work/$name.before" "$work/$name.after")
    [ "$(printf '%s\n' "$new" | grep -c .)" -eq 1 ] ||
        fail "the run made $(printf '%s\n' "$new" | grep -c .) new recordings, not one"
    while read -r sum size file; do
        [ "$(cksum "$file")" = "$sum $size $file" ] || fail "$file was written over"
    done <"$work/$name.sums"
    recording=$recordings/$new
    echo "$name: recorded $new ($(wc -c <"$recording") bytes)"
    # Recording only watches: the .asi's calls and trace are those it makes unrecorded.
    if [ "$first" -eq 1 ]; then
        "$sim" run "$scenario" --seed 1 --calls >"$work/$name.unrecorded.txt" 2>/dev/null
        calls_of "$work/$name.wine.txt" >"$work/$name.wine-calls"
        calls_of "$work/$name.unrecorded.txt" >"$work/$name.unrecorded-calls"
        cmp -s "$work/$name.wine-calls" "$work/$name.unrecorded-calls" ||
            fail "recording changed the .asi's calls or trace ($work/$name.wine-calls)"
    fi

    frames="--frames $first-1000000"
    [ "$first" -eq 1 ] && frames=""
    ini="--ini $folder/Brimmaloch.ini"
    # shellcheck disable=SC2086
    "$sim" run "$scenario" --seed 1 $ini $frames >"$work/$name.run.txt" 2>"$work/$name.run.err" ||
        fail "brimmaloch-sim run failed: $(cat "$work/$name.run.err")"
    if [ "$replay" -eq 1 ]; then
        "$sim" replay "$recording" >"$work/$name.replay.txt" 2>"$work/$name.replay.err" ||
            fail "the replay failed: $(cat "$work/$name.replay.err")"
        cmp -s "$work/$name.run.txt" "$work/$name.replay.txt" ||
            fail "the replay's trace is not the run's ($work/$name.replay.txt)"
    fi
    if [ "$first" -eq 1 ] && [ "$replay" -eq 1 ] && [ -z "$dirty" ]; then
        "$sim" run "$scenario" --seed 1 $ini --calls >"$work/$name.run-calls.txt" 2>/dev/null
        "$sim" replay "$recording" --calls >"$work/$name.replay-calls.txt" 2>/dev/null
        calls_of "$work/$name.run-calls.txt" >"$work/$name.run-calls"
        calls_of "$work/$name.replay-calls.txt" >"$work/$name.replay-calls"
        cmp -s "$work/$name.run-calls" "$work/$name.replay-calls" ||
            fail "the replay's calls are not the run's ($work/$name.replay-calls)"
    fi
    if [ "$first" -eq 1 ]; then
        "$sim" import "$recording" -o "$work/$name.imported.json" 2>"$work/$name.import.err" ||
            fail "the import failed: $(cat "$work/$name.import.err")"
        "$sim" run "$work/$name.imported.json" >"$work/$name.imported.txt" \
            2>"$work/$name.imported.err" ||
            fail "the imported scenario does not run: $(cat "$work/$name.imported.err")"
        cmp -s "$work/$name.run.txt" "$work/$name.imported.txt" ||
            fail "the imported scenario's trace is not the run's"
    fi
    checked="replays with the run's trace"
    [ "$replay" -eq 0 ] && checked="imports"
    [ "$first" -eq 1 ] && [ "$replay" -eq 1 ] && checked="$checked$([ -z "$dirty" ] && echo ", calls") and import"
    echo "$name: $checked${dirty:+ (dirty high half)}"
done
