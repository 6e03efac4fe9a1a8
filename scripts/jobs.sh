# shellcheck shell=bash
# How many jobs the scripts' builds and test runs take at most, sourced by each script:
# BRIMMALOCH_JOBS when it is set, else one a core.
jobs=${BRIMMALOCH_JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "BRIMMALOCH_JOBS must be a whole number from 1 up, not \"$jobs\"" >&2
    exit 2
fi
