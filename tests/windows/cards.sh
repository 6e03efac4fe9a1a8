#!/bin/sh
# A title card and what Brimmaloch.log says with it, with the real Brimmaloch.asi under Wine (the
# loader and the stand-in host):
#
#   cards.sh SIM RUN_UNDER_WINE PREFIX LOADER ASI WORKDIR SCENARIO FRAME CARD LOG-LINE...
#
# SCENARIO is a scenario file, or a Python script that writes one; it is played on the .asi in its
# game folder, where the stand-in writes Brimmaloch.ini as its frames edit it, and its
# expectations must hold. The only card the run shows after the script's start is CARD, once, in
# FRAME; Brimmaloch.log holds lines that match the LOG-LINEs (extended regular expressions, each
# the whole line), one after the other. The .asi's calls and trace must be those of the Linux run
# under the folder's Brimmaloch.ini. Exits 77 (a skip) when SIM does not exist, after the checks
# of the run under Wine have passed.
set -u

sim=$1
run_under_wine=$2
prefix=$3
loader=$4
asi=$5
work=$6
scenario=$7
frame=$8
card=$9
shift 9
folder=$(dirname "$asi")
name=$(basename "$folder")
# shellcheck source=tests/windows/card-checks.sh
. "$(dirname "$0")/card-checks.sh"

mkdir -p "$work"
fail() {
    echo "$name: $1"
    exit 1
}
case $scenario in
*.py)
    json=$work/$name.$(basename "$scenario" .py).json
    python3 "$scenario" >"$json" || fail "$scenario wrote no scenario"
    scenario=$json
    ;;
esac

rm -f "$folder/Brimmaloch.log"
"$run_under_wine" "$prefix" "$loader" --scenario "$scenario" --seed 1 --asi "$asi" \
    >"$work/$name.wine.txt" 2>"$work/$name.wine.err" ||
    fail "the run under Wine failed: $(cat "$work/$name.wine.err")"

check_card "$work/$name.wine.txt" "$frame" "$card"
cp "$folder/Brimmaloch.log" "$work/$name.log" 2>/dev/null || fail "no Brimmaloch.log in $folder"
check_log_lines "$work/$name.log" "$@"
echo "$name: the card '$card' in frame $frame, and the log says so"

if [ ! -x "$sim" ]; then
    echo "SKIP: comparison with Linux left out: no brimmaloch-sim at $sim (build the dev preset first)"
    exit 77
fi
"$sim" run "$scenario" --seed 1 --ini "$folder/Brimmaloch.ini" --calls \
    >"$work/$name.run.txt" 2>"$work/$name.run.err" ||
    fail "brimmaloch-sim run failed: $(cat "$work/$name.run.err")"
# Without what only the simulator sees: its DllMain lines and the draws' marks.
excluded='^\[frame [0-9]*\] (host  DllMain\(|draw  )'
grep -Ev "$excluded" "$work/$name.wine.txt" >"$work/$name.wine-calls"
grep -Ev "$excluded" "$work/$name.run.txt" >"$work/$name.run-calls"
cmp -s "$work/$name.wine-calls" "$work/$name.run-calls" ||
    fail "the .asi's calls or trace are not the Linux run's ($work/$name.wine-calls)"
echo "$name: the .asi's calls and trace are the Linux run's"
