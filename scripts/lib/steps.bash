# Sourced by the repository's scripts: each names the step it is in, and a
# script that ends with a failure says, as its last line, in which step and
# through which command, however it was stopped (a failing command under
# `set -e`, an `exit` with a status other than 0, Ctrl+C).
#
#   source "$root/scripts/lib/steps.bash"
#   step "the plain build"        # prints "== the plain build (at 12 s)"
#   at_exit 'rm -rf "$work"'      # runs at the end, however the script ends
#   stop 1                        # ends with status 1 and no FAILED line
#
# `step_seconds` is the number of seconds since the script started. `stop`
# is for a script that cannot begin and has said what to do first (install
# a package, say): nothing failed, and its own words end the output.

md3tools_script=$(basename "$(dirname "$0")")/$(basename "$0")
md3tools_started=$SECONDS
md3tools_step=""
md3tools_failed_command=""
md3tools_at_exit=()
md3tools_stopped=0

step_seconds() { echo $((SECONDS - md3tools_started)); }

step() {
    md3tools_step=$*
    echo "== $* (at $(step_seconds) s)"
}

at_exit() { md3tools_at_exit+=("$1"); }

stop() {
    md3tools_stopped=1
    exit "$1"
}

md3tools_end() {
    local status=$?
    trap - EXIT
    local action
    for action in "${md3tools_at_exit[@]}"; do
        eval "$action" || true
    done
    if [ "$status" -ne 0 ] && [ "$md3tools_stopped" -eq 0 ]; then
        local where=""
        [ -n "$md3tools_step" ] && where+=" in the step: $md3tools_step"
        [ -n "$md3tools_failed_command" ] && where+="${where:+,} at: $md3tools_failed_command"
        echo "$md3tools_script FAILED (exit status $status)$where" >&2
    fi
    exit "$status"
}

# The ERR trap notes the command that failed (functions and subshells
# included, with -E); the EXIT trap reports it.
set -E
trap 'md3tools_failed_command=$BASH_COMMAND' ERR
trap md3tools_end EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
