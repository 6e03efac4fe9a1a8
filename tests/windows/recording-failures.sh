#!/bin/sh
# What a player finds when recording goes wrong, with the real Brimmaloch.asi under Wine (the
# loader and the stand-in host):
#
#   killed: the game dies (TerminateProcess) at frame 250 of SCENARIO with recording on from the
#     script's start. The recording it leaves replays on Linux with a warning that the game ended
#     without closing it, up to a frame at most a second (60 frames) before the kill, with the
#     trace of the run's first frames.
#   blocked: a file named Brimmaloch-recordings stands where the recordings' folder goes, and
#     SCENARIO presses the record key. The card says the recording failed, nothing records, and
#     Brimmaloch.log names the folder and the reason.
#
#   recording-failures.sh killed|blocked SIM RUN_UNDER_WINE PREFIX LOADER ASI WORKDIR SCENARIO
#
# Exits 77 (a skip) when SIM does not exist.
# shellcheck disable=SC2119 # the functions of wine-run.sh take optional arguments
set -u

# shellcheck source=tests/windows/wine-run.sh
. "$(dirname "$0")/wine-run.sh"
case=$1
shift
wine_arguments "$@"
scenario=$7
name=$case-$(basename "$scenario" .json)
kill_after=250
skip_without_sim

if [ "$case" = killed ]; then
    rm -rf "$recordings"
    play_under_wine --terminate-after-frame "$kill_after"
    code=$?
    [ "$code" -eq 9 ] || fail "the loader was to die at frame $kill_after, but exited $code"
    set -- "$recordings"/*.bmrec
    [ $# -eq 1 ] && [ -f "$1" ] || fail "the killed game left $# recordings, not one"
    recording=$1
    "$sim" replay "$recording" >"$work/$name.replay.txt" 2>"$work/$name.replay.err" ||
        fail "the replay failed: $(cat "$work/$name.replay.err")"
    frames=$(sed -n 's/.*the game ended without closing the recording; read up to its last whole frame, \([0-9]*\),.*/\1/p' \
        "$work/$name.replay.err")
    [ -n "$frames" ] || fail "the replay did not warn that the recording was not closed: $(cat "$work/$name.replay.err")"
    [ "$frames" -le "$kill_after" ] && [ "$frames" -ge $((kill_after - 60)) ] ||
        fail "the recording holds $frames frames, not the last second before frame $kill_after"
    "$sim" run "$scenario" --seed 1 --ini "$folder/Brimmaloch.ini" >"$work/$name.run.txt" \
        2>/dev/null || fail "brimmaloch-sim run failed"
    head -c "$(wc -c <"$work/$name.replay.txt")" "$work/$name.run.txt" | cmp -s - "$work/$name.replay.txt" ||
        fail "the replay's trace is not the start of the run's ($work/$name.replay.txt)"
    echo "$name: killed after frame $kill_after, the recording replays $frames frames with a warning"
    exit 0
fi

[ -f "$recordings" ] || fail "no file named Brimmaloch-recordings in $folder"
play_under_wine_or_fail
[ -f "$recordings" ] || fail "Brimmaloch-recordings is no longer the file it was"
grep -q 'MakeVarString(10, "LITERAL_STRING", "recording failed, see Brimmaloch.log")' \
    "$work/$name.wine.txt" || fail "no card says the recording failed ($work/$name.wine.txt)"
grep -q '"LITERAL_STRING", "recording")' "$work/$name.wine.txt" &&
    fail "a card claims a recording ($work/$name.wine.txt)"
grep -q '^recording failed: no new file can be made in .*Brimmaloch-recordings: a file of that name is in the way; it is no folder' \
    "$folder/Brimmaloch.log" || fail "the log does not say why: $(cat "$folder/Brimmaloch.log")"
echo "$name: the card and the log say the recording failed"
