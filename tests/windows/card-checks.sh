# shellcheck shell=sh
# The checks of a title card and of Brimmaloch.log's lines with it, for the scripts beside this
# file, which source it and define fail().

# The only card the run's listing (WINE_OUT) shows after the script's start is CARD, once, in
# FRAME. The start's credit card is left out.
check_card() {
    sed -n 's/^\[frame \([0-9]*\)\] call  ShowTitleCard({[^}]*}, {0, "Brimmaloch", "\(.*\)", 0, 0, 0, 0, 0}, 1, 1)$/\1|\2/p' \
        "$1" | grep -v '|by Quillith$' >"$1.cards"
    printf '%s|%s\n' "$2" "$3" | cmp -s - "$1.cards" ||
        fail "the cards shown are not '$3' alone in frame $2: $(tr '\n' ' ' <"$1.cards")"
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
