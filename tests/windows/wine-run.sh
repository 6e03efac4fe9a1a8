# shellcheck shell=sh
# What the Wine scripts beside this file share: their first six arguments, a scenario played on
# the real Brimmaloch.asi under Wine (the loader and the stand-in host), its calls compared with a
# Linux run's, and the checks of a title card and of Brimmaloch.log's lines with it. A script
# sources this file, reads its arguments with wine_arguments and sets `name`, which begins its
# files in WORKDIR and its messages.

# wine_arguments SIM RUN_UNDER_WINE PREFIX LOADER ASI WORKDIR: the arguments every script takes
# first (the script shifts them away itself), the .asi's game folder and the folder its recordings
# go to. WORKDIR is made.
wine_arguments() {
    sim=$1
    run_under_wine=$2
    prefix=$3
    loader=$4
    asi=$5
    work=$6
    folder=$(dirname "$asi")
    # shellcheck disable=SC2034 # for the recording scripts
    recordings=$folder/Brimmaloch-recordings
    mkdir -p "$work"
}

# shellcheck disable=SC2154 # name is the sourcing script's
fail() {
    echo "$name: $1"
    exit 1
}

# Exits 77 (a skip) when SIM does not exist; WHAT, if given, says what is left out.
skip_without_sim() {
    if [ ! -x "$sim" ]; then
        echo "SKIP: ${1:+$1: }no brimmaloch-sim at $sim (build the dev preset first)"
        exit 77
    fi
}

# A scenario that is a Python script is run, and the scenario it writes to JSON is played instead;
# an argument for the script follows a colon (long_random_world.py:7).
scenario_written_to() {
    case $scenario in
    *.py | *.py:*)
        argument=$(printf '%s' "$scenario" | sed -n 's/^.*\.py://p')
        python3 "${scenario%%:*}" ${argument:+"$argument"} >"$1" || fail "$scenario wrote no scenario"
        scenario=$1
        ;;
    esac
}

# Plays the scenario on the .asi under Wine, seed 1, with the loader's OPTIONs; the run's listing
# goes to $work/$name.wine.txt, its errors to .wine.err. Returns the loader's status.
play_under_wine() {
    "$run_under_wine" "$prefix" "$loader" --scenario "$scenario" --seed 1 --asi "$asi" "$@" \
        >"$work/$name.wine.txt" 2>"$work/$name.wine.err"
}

# The same, and the run must pass.
play_under_wine_or_fail() {
    play_under_wine "$@" || fail "the run under Wine failed: $(cat "$work/$name.wine.err")"
}

# A listing's calls, trace and host requests, without what only the simulator sees: its DllMain
# lines and the draws' marks (under Wine the plugin reads msvcrt's rand_s; a replay's draws are
# recorded, never forced).
calls_of() {
    grep -Ev '^\[frame [0-9]*\] (host  DllMain\(|draw  )' "$1"
}

# expect_linux_calls FILTER OPTION...: brimmaloch-sim plays the scenario, seed 1, with the OPTIONs
# (its listing in $work/$name.run.txt); the .asi's calls and trace must be the Linux run's, both
# listings read through FILTER (calls_of, or a function of the script's own).
expect_linux_calls() {
    filter=$1
    shift
    "$sim" run "$scenario" --seed 1 "$@" --calls >"$work/$name.run.txt" 2>"$work/$name.run.err" ||
        fail "brimmaloch-sim run failed: $(cat "$work/$name.run.err")"
    "$filter" "$work/$name.wine.txt" >"$work/$name.wine-calls"
    "$filter" "$work/$name.run.txt" >"$work/$name.run-calls"
    cmp -s "$work/$name.wine-calls" "$work/$name.run-calls" ||
        fail "the .asi's calls or trace are not the Linux run's ($work/$name.wine-calls)"
}

# The only card the run's listing (WINE_OUT) shows after the script's start is CARD, once, in
# FRAME. The start's credit card is left out. BRIMMALOCH_CARD_FRAME_NOTE, if set, says in the
# failure where FRAME comes from.
check_card() {
    sed -n 's/^\[frame \([0-9]*\)\] call  ShowTitleCard({[^}]*}, {0, "Brimmaloch", "\(.*\)", 0, 0, 0, 0, 0}, 1, 1)$/\1|\2/p' \
        "$1" | grep -v '|by Quillith$' >"$1.cards"
    printf '%s|%s\n' "$2" "$3" | cmp -s - "$1.cards" ||
        fail "the cards shown are not '$3' alone in frame $2: $(tr '\n' ' ' <"$1.cards")${BRIMMALOCH_CARD_FRAME_NOTE:+ ($BRIMMALOCH_CARD_FRAME_NOTE)}"
}

# Brimmaloch.log (LOG) holds lines that match the LINE patterns (extended regular expressions,
# each the whole line), one right after the other.
check_log_lines() {
    log=$1
    shift
    [ -f "$log" ] || fail "no $log"
    tr -d '\r' <"$log" >"$log.lf"
    for pattern in "$@"; do
        printf '%s\n' "$pattern"
    done >"$log.wanted"
    awk -v patterns="$log.wanted" '
        BEGIN { while ((getline line < patterns) > 0) wanted[++count] = "^(" line ")$" }
        { lines[NR] = $0 }
        END {
            for (start = 1; start + count - 1 <= NR; ++start) {
                matched = 1
                for (n = 1; n <= count && matched; ++n) matched = lines[start + n - 1] ~ wanted[n]
                if (matched) exit 0
            }
            exit 1
        }' "$log.lf" ||
        fail "the log does not hold, one right after the other: $(tr '\n' '|' <"$log.wanted") ($log.lf)"
}

# expect_card_and_log FRAME CARD LOG-LINE...: the run under Wine shows CARD alone, in FRAME, and
# the game folder's Brimmaloch.log, copied to WORKDIR, holds the LOG-LINEs (as check_log_lines).
expect_card_and_log() {
    check_card "$work/$name.wine.txt" "$1" "$2"
    shift 2
    cp "$folder/Brimmaloch.log" "$work/$name.log" 2>/dev/null || fail "no Brimmaloch.log in $folder"
    check_log_lines "$work/$name.log" "$@"
}
