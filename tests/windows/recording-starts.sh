#!/bin/sh
# Recordings that begin at a script's start later in the game, with the real Brimmaloch.asi under
# Wine (the loader and the stand-in host): a story load after the player switched recording on in
# Brimmaloch.ini, or after MaxMegabytes stopped the first file. Each begins with the target and the
# per-ped records of the game before it.
#
#   recording-starts.sh SIM RUN_UNDER_WINE PREFIX LOADER ASI WORKDIR SCENARIO FIRST-FRAME...
#       [-- FRAME CARD LOG-LINE...]
#
# SCENARIO is a scenario file, or a Python script that writes one, or hostile:SEED:FRAMES, a hostile
# game with the game's handles that the loader plays for FRAMES frames (its run makes no listing:
# each recording must replay without leaving it, and keep the game's frames to the last). It is
# played on the .asi in its
# game folder (whose Brimmaloch-recordings/ is emptied first), which must make one recording per
# FIRST-FRAME, in the order of their names: the game's frame each begins in. The .asi's calls and
# trace must be those of the Linux run under the folder's Brimmaloch.ini; each recording must
# replay on Linux without leaving it, with the run's calls and trace of its frames, from the top
# of its first frame (the start-up) to its last; and the frames the log says it keeps are the
# frames that replay. Exits 77 (a skip) when SIM does not exist.
# shellcheck disable=SC2119 # the functions of wine-run.sh take optional arguments
set -u

# shellcheck source=tests/windows/wine-run.sh
. "$(dirname "$0")/wine-run.sh"
wine_arguments "$@"
scenario=$7
shift 7
firsts=""
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    firsts="$firsts $1"
    shift
done
[ $# -gt 0 ] && shift
# A script's argument follows a colon: long_random_world.py:7 is named long_random_world-7.
name=$(basename "$scenario" | sed 's/\.[a-z]*\(:\|$\)/\1/; s/:/-/')
hostile_frames=""
case $scenario in
hostile:*)
    hostile_frames=${scenario##*:}
    hostile_seed=${scenario#hostile:}
    hostile_seed=${hostile_seed%%:*}
    name=hostile-$hostile_seed
    ;;
esac
skip_without_sim
[ -n "$hostile_frames" ] || scenario_written_to "$work/$name.json"
# A listing's calls (calls_of) without the host's restart of the script, which a replay that
# begins there does not make, and without frame 0, before the script's first frame.
restart_calls_of() {
    calls_of "$1" | grep -Ev '^\[frame [0-9]*\] host  script restarted' | grep -v '^\[frame 0\]'
}

rm -rf "$recordings"
if [ -n "$hostile_frames" ]; then
    "$run_under_wine" "$prefix" "$loader" --hostile "$hostile_seed" --frames "$hostile_frames" \
        --asi "$asi" >"$work/$name.wine.txt" 2>"$work/$name.wine.err" ||
        fail "the hostile game under Wine failed: $(cat "$work/$name.wine.err")"
else
    play_under_wine_or_fail
fi
if [ $# -gt 0 ]; then
    card=$2
    expect_card_and_log "$@"
    echo "$name: the card '$card', and the log says so"
fi
# shellcheck disable=SC2086
set -- $firsts
ini=""
[ -f "$folder/Brimmaloch.ini" ] && ini="--ini $folder/Brimmaloch.ini"
# shellcheck disable=SC2086
[ -n "$hostile_frames" ] || expect_linux_calls restart_calls_of $ini

# In the order they were made: a second file in the same second is named _2, after the first in
# the C locale's order.
LC_ALL=C
export LC_ALL
made=0
for recording in "$recordings"/*.bmrec; do
    [ -f "$recording" ] && made=$((made + 1))
done
[ "$made" -eq $# ] || fail "the run made $made recordings, not $#"
index=0
for recording in "$recordings"/*.bmrec; do
    index=$((index + 1))
    first=$1
    shift
    file=$(basename "$recording")
    out=$work/$name.$index
    "$sim" replay "$recording" --calls >"$out.replay.txt" 2>"$out.replay.err" ||
        fail "recording $index ($file) does not replay: $(cat "$out.replay.err")"
    # The replay's frame n is the game's frame n + first - 1.
    restart_calls_of "$out.replay.txt" |
        awk -v shift_by=$((first - 1)) '{
            close_at = index($0, "]")
            printf "[frame %d]%s\n", substr($0, 8, close_at - 8) + shift_by, substr($0, close_at + 1)
        }' >"$out.replay-calls"
    last=$(tail -n 1 "$out.replay-calls" | sed 's/^\[frame \([0-9]*\)\].*/\1/')
    if [ -n "$hostile_frames" ]; then
        # No listing to hold it to: the replay left the recording nowhere, to the game's last frame.
        [ "$last" = "$hostile_frames" ] ||
            fail "recording $index ($file) replays to frame $last, not the game's last, $hostile_frames"
    else
        awk -v first="$first" -v last="$last" '{
            frame = substr($0, 8, index($0, "]") - 8) + 0
            if (frame >= first && frame <= last) print
        }' "$work/$name.run-calls" >"$out.run-calls"
        cmp -s "$out.run-calls" "$out.replay-calls" ||
            fail "recording $index ($file): the replay's calls are not the run's frames $first to $last ($out.replay-calls)"
    fi
    kept=$(tr -d '\r' <"$folder/Brimmaloch.log" | sed -n "s/.*$file keeps \([0-9]*\) frames$/\1/p")
    [ "$kept" = $((last - first + 1)) ] ||
        fail "recording $index ($file): the log says it keeps '$kept' frames; $((last - first + 1)) replay"
    echo "$name: recording $index replays the game's frames $first to $last call for call, as the log says"
    # Imported, it starts with the plugin's state from before and speaks the game's lines: each
    # line, voice and variation, to the same listener, in the same frame.
    "$sim" import "$recording" -o "$out.imported.json" 2>"$out.import.err" ||
        fail "recording $index ($file) does not import: $(cat "$out.import.err")"
    # The game's answers, however hostile, are all a scenario holds.
    [ -z "$hostile_frames" ] || [ ! -s "$out.import.err" ] ||
        fail "recording $index ($file): the import cannot hold: $(cat "$out.import.err")"
    "$sim" run "$out.imported.json" --calls >"$out.imported.txt" 2>"$out.imported.err" ||
        fail "recording $index ($file): the imported scenario does not run: $(cat "$out.imported.err")"
    grep 'PlayAmbientSpeech(' "$out.replay.txt" >"$out.replay-lines" ||
        fail "recording $index ($file): the replay speaks no line, so its lines prove nothing"
    grep 'PlayAmbientSpeech(' "$out.imported.txt" >"$out.imported-lines" || true
    cmp -s "$out.replay-lines" "$out.imported-lines" ||
        fail "recording $index ($file): the imported scenario's lines are not the game's ($out.imported-lines)"
    echo "$name: recording $index imports to a scenario that speaks its $(grep -c . <"$out.replay-lines") lines"
done
