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
# shellcheck disable=SC2119 # the functions of wine-run.sh take optional arguments
set -u

# shellcheck source=tests/windows/wine-run.sh
. "$(dirname "$0")/wine-run.sh"
wine_arguments "$@"
scenario=$7
frame=$8
card=$9
shift 9
name=$(basename "$folder")
scenario_written_to "$work/$name.$(basename "$scenario" .py).json"

rm -f "$folder/Brimmaloch.log"
play_under_wine_or_fail
expect_card_and_log "$frame" "$card" "$@"
echo "$name: the card '$card' in frame $frame, and the log says so"

skip_without_sim "comparison with Linux left out"
expect_linux_calls calls_of --ini "$folder/Brimmaloch.ini"
echo "$name: the .asi's calls and trace are the Linux run's"
