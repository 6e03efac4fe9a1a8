#!/bin/sh
# Runs a Windows program under Wine for the tests: 64-bit, headless, in a Wine prefix of the
# build's own, so that nothing of the user's ~/.wine is used or changed.
#
#   run-under-wine.sh --create PREFIX          make a fresh prefix (slow: boots Wine once) and
#                                              start its Wine server for the whole test run
#   run-under-wine.sh --remove PREFIX          stop its Wine server and delete it
#   run-under-wine.sh PREFIX PROGRAM [ARG...]  run PROGRAM there; its exit code is returned
#
# One Wine server serves every program of a test run. Left to itself, Wine starts a server with
# the first program and (Debian's wineserver runs with -p0) stops it as the last program ends, so
# each test would start one and a test starting while the last one's server was going away was
# killed with it, at once and without a word. The server started here stays until --remove, or
# until an hour has passed without a program, so that a run stopped before its --remove leaves no
# server behind for good. No stretch of a run comes near the hour without a program: the longest
# test's timeout is ten minutes, and each Wine test starts a program as it begins.
set -eu

export WINEARCH=win64
export WINEDEBUG=-all
# No display: Wine must not try to open windows or dialogs.
export DISPLAY=
unset WAYLAND_DISPLAY 2>/dev/null || true
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml="

wine_program=wine
if command -v wine64 >/dev/null 2>&1; then
    wine_program=wine64
elif [ -x /usr/lib/wine/wine64 ]; then
    wine_program=/usr/lib/wine/wine64
fi
wineserver_program=wineserver
if ! command -v wineserver >/dev/null 2>&1 && [ -x /usr/lib/wine/wineserver64 ]; then
    wineserver_program=/usr/lib/wine/wineserver64
fi

fail() {
    echo "run-under-wine.sh: $*" >&2
    exit 1
}

# Stops the prefix's Wine server, if one runs, and waits until it is gone.
stop_server() {
    "$wineserver_program" -k >/dev/null 2>&1 || true
    "$wineserver_program" -w >/dev/null 2>&1 || true
}

case "${1:-}" in
    --create)
        export WINEPREFIX="$2"
        log="$WINEPREFIX.log"
        if [ -d "$WINEPREFIX" ]; then
            stop_server
            rm -rf "$WINEPREFIX"
        fi
        mkdir -p "$(dirname "$WINEPREFIX")"
        "$wine_program" wineboot -i >"$log" 2>&1 </dev/null ||
            { cat "$log" >&2; fail "wineboot -i could not make the prefix $WINEPREFIX"; }
        # Wait until the boot has finished writing the prefix.
        "$wineserver_program" -w
        [ -f "$WINEPREFIX/system.reg" ] ||
            { cat "$log" >&2; fail "wineboot -i left no system.reg in $WINEPREFIX"; }
        # The run's server, persistent for an hour without a program (-p after Debian's -p0
        # wins), and Wine's own services, which the first program starts and which live as long
        # as the server: both apart from this test's output, which ctest would otherwise wait on
        # until they ended.
        "$wineserver_program" -p3600 </dev/null >>"$log" 2>&1 ||
            { cat "$log" >&2; fail "could not start the Wine server of $WINEPREFIX"; }
        "$wine_program" cmd /c exit 0 </dev/null >>"$log" 2>&1 ||
            { cat "$log" >&2; fail "the first program in $WINEPREFIX did not run"; }
        ;;
    --remove)
        export WINEPREFIX="$2"
        if [ -d "$WINEPREFIX" ]; then
            stop_server
            rm -rf "$WINEPREFIX" "$WINEPREFIX.log"
        fi
        ;;
    "" | -*)
        echo "usage: $0 --create PREFIX | --remove PREFIX | PREFIX PROGRAM [ARG...]" >&2
        exit 2
        ;;
    *)
        export WINEPREFIX="$1"
        shift
        [ $# -ge 1 ] || fail "no program to run in $WINEPREFIX"
        [ -f "$WINEPREFIX/system.reg" ] ||
            fail "no Wine prefix at $WINEPREFIX (run the wine_prefix test first)"
        [ -f "$1" ] || fail "no program $1 to run under Wine"
        command -v "$wine_program" >/dev/null 2>&1 || fail "Wine ($wine_program) is not installed"
        exec "$wine_program" "$@"
        ;;
esac
