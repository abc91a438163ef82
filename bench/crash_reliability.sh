#!/usr/bin/env bash
# Runs every crash case of the crash test program RUNS times (default 20) on a private Xvfb
# display: each run must show the report window, end with exit code 1 once Escape closed it,
# not hang, and leave no process behind. Prints one line of figures per case. A run of
# thread-null-quit, thread-crash-then-exit, null-hup or null-usr1 counts as shown only when the
# report outlived what the case does meanwhile (a quit, an exit() on another thread, a signal).
# Usage: bench/crash_reliability.sh [RUNS] [BUILD_DIR]   (build the tests first)
set -uo pipefail
cd "$(dirname "$0")/.."
RUNS="${1:-20}"
BUILD_DIR="${2:-${KELVARO_BUILD_DIR:-build}}"
PROGRAM="$PWD/$BUILD_DIR/tests/reporting/kelvaro_crash_program"
[ -x "$PROGRAM" ] || { echo "missing $PROGRAM: build with -DKELVARO_TESTS=ON" >&2; exit 2; }

XVFB_FD=$(mktemp)
# -noreset: the server must not reset between runs, when its last client has gone.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$XVFB_FD" >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null; rm -f "$XVFB_FD"' EXIT
for _ in $(seq 100); do [ -s "$XVFB_FD" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$XVFB_FD")"
unset QT_QPA_PLATFORM

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The first visible window whose name matches $1, polled every 20 ms for up to 20 s while
# process $2 runs.
wait_window() {
    local w
    for _ in $(seq 1000); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        [ -n "$w" ] && { echo "$w"; return; }
        kill -0 "$2" 2>/dev/null || return
        sleep 0.02
    done
}
# Median and maximum of the numbers on standard input.
stats() { sort -n | awk '{a[NR]=$1} END {if (NR) printf "%d/%d", a[int((NR+1)/2)], a[NR]; else printf "-"}'; }

# signal-7 is Linux's bus error (reported as Mac OS X's signal 10); Linux's 10 is SIGUSR1.
# null-hup and null-usr1 are the case null with that signal sent to the program and its reporter
# while the report is open.
CASES="signal-4 signal-5 signal-6 signal-8 signal-7 signal-11 signal-15 signal-14 null
stack-overflow divide-by-zero cxx-main cxx-handler cxx-thread unhandled thread-stack-overflow
two-crashes exit-signal exit-thread-crash thread-null-quit menu-null thread-crash-then-exit
null-hup null-usr1"
ERR_FILE=$(mktemp)
trap 'kill $XVFB_PID 2>/dev/null; rm -f "$XVFB_FD" "$ERR_FILE"' EXIT
printf "%-23s %5s %6s %6s %6s %9s %16s %16s\n" case runs shown exit1 hangs leftovers \
    "to-window ms" "to-exit ms"
total_bad=0
for how in $CASES; do
    shown=0 exit1=0 hangs=0 leftovers=0
    : >/tmp/kelvaro_rel_window.$$ ; : >/tmp/kelvaro_rel_exit.$$
    for _ in $(seq "$RUNS"); do
        start=$(now_ms)
        arg=$how
        case $how in null-*) arg=null ;; esac
        "$PROGRAM" "$arg" 2>"$ERR_FILE" &
        pid=$!
        win=$(wait_window '^BugReporter$' "$pid")
        if [ -n "$win" ]; then
            shown=$((shown + 1))
            echo $(($(now_ms) - start)) >>/tmp/kelvaro_rel_window.$$
            reporter=$(xdotool getwindowpid "$win" 2>/dev/null || echo 0)
            if [ "$how" = thread-null-quit ]; then
                # The user quits the main window first; the report must stay.
                main=$(wait_window '^kelvaro_crash_main$' "$pid")
                [ -n "$main" ] && xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+w 2>/dev/null
                sleep 1
                xdotool search --onlyvisible --name '^BugReporter$' 2>/dev/null | grep -qx "$win" ||
                    shown=$((shown - 1))
            elif [ "$how" = thread-crash-then-exit ]; then
                # Another thread calls exit(); the main window must still answer, and no exit
                # handler may have run.
                main=$(wait_window '^kelvaro_crash_main$' "$pid")
                [ -n "$main" ] && xdotool windowfocus --sync "$main" key --clearmodifiers x 2>/dev/null
                for _ in $(seq 100); do grep -q '^exiting$' "$ERR_FILE" && break; sleep 0.02; done
                sleep 0.2
                [ -n "$main" ] && xdotool windowfocus --sync "$main" key --clearmodifiers p 2>/dev/null
                for _ in $(seq 100); do grep -q '^alive$' "$ERR_FILE" && break; sleep 0.02; done
                if ! grep -q '^alive$' "$ERR_FILE" || grep -q '^exit handler ran$' "$ERR_FILE"; then
                    shown=$((shown - 1))
                fi
            elif [ "$how" != "${how#null-}" ]; then
                # A closing terminal or a user's signal must leave the report open.
                sig=${how#null-}
                kill -"${sig^^}" "$pid" "$reporter" 2>/dev/null
                sleep 1
                xdotool search --onlyvisible --name '^BugReporter$' 2>/dev/null | grep -qx "$win" ||
                    shown=$((shown - 1))
            fi
            closed=$(now_ms)
            xdotool windowfocus --sync "$win" key --clearmodifiers Escape 2>/dev/null
            if [ "$how" = unhandled ]; then
                # The alert after the report: Return chooses its default button, "Quit".
                alert=$(wait_window '^kelvaro_crash_program$' "$pid")
                [ -n "$alert" ] && xdotool windowfocus --sync "$alert" key --clearmodifiers Return 2>/dev/null
            fi
        else
            reporter=0
            closed=$(now_ms)
        fi
        code=""
        for _ in $(seq 200); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        if kill -0 "$pid" 2>/dev/null; then
            hangs=$((hangs + 1))
            kill -KILL "$pid" 2>/dev/null
        fi
        wait "$pid" 2>/dev/null
        code=$?
        echo $(($(now_ms) - closed)) >>/tmp/kelvaro_rel_exit.$$
        [ "$code" = 1 ] && exit1=$((exit1 + 1))
        # Nothing of this run may remain: neither the reporter nor the crashed program.
        if { [ "$reporter" != 0 ] && kill -0 "$reporter" 2>/dev/null; } ||
            pgrep -f -x "$PROGRAM $arg" >/dev/null ||
            pgrep -f "$PROGRAM --kelvaro-crash-reporter" >/dev/null; then
            leftovers=$((leftovers + 1))
            [ "$reporter" != 0 ] && kill -KILL "$reporter" 2>/dev/null
        fi
    done
    printf "%-23s %5d %6d %6d %6d %9d %16s %16s\n" "$how" "$RUNS" "$shown" "$exit1" "$hangs" \
        "$leftovers" "$(stats </tmp/kelvaro_rel_window.$$)" "$(stats </tmp/kelvaro_rel_exit.$$)"
    if [ "$shown" != "$RUNS" ] || [ "$exit1" != "$RUNS" ] || [ "$hangs" != 0 ] || [ "$leftovers" != 0 ]; then
        total_bad=$((total_bad + 1))
    fi
done
rm -f /tmp/kelvaro_rel_window.$$ /tmp/kelvaro_rel_exit.$$
echo "(times: median/maximum; to-window from start, to-exit from the Escape that closed the report)"
[ "$total_bad" = 0 ] && echo "all cases reliable" || { echo "$total_bad case(s) failed"; exit 1; }
