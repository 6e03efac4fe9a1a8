#!/bin/sh
# Runs a Windows program under Wine for the tests: 64-bit, headless, in a Wine prefix of the
# build's own, so that nothing of the user's ~/.wine is used or changed.
#
#   run-under-wine.sh --create PREFIX          make a fresh prefix (slow: boots Wine once)
#   run-under-wine.sh --remove PREFIX          stop its Wine server and delete it
#   run-under-wine.sh PREFIX PROGRAM [ARG...]  run PROGRAM there; its exit code is returned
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

case "${1:-}" in
    --create)
        export WINEPREFIX="$2"
        if [ -d "$WINEPREFIX" ]; then
            "$wineserver_program" -k >/dev/null 2>&1 || true
            rm -rf "$WINEPREFIX"
        fi
        mkdir -p "$(dirname "$WINEPREFIX")"
        "$wine_program" wineboot -i >"$WINEPREFIX.log" 2>&1 || {
            cat "$WINEPREFIX.log" >&2
            exit 1
        }
        # Wait until the boot has finished writing the prefix.
        "$wineserver_program" -w
        test -f "$WINEPREFIX/system.reg"
        ;;
    --remove)
        export WINEPREFIX="$2"
        if [ -d "$WINEPREFIX" ]; then
            "$wineserver_program" -k >/dev/null 2>&1 || true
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
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            echo "run-under-wine.sh: no Wine prefix at $WINEPREFIX (run the wine_prefix test first)" >&2
            exit 1
        fi
        exec "$wine_program" "$@"
        ;;
esac
