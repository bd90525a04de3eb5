#!/bin/sh
# Peak memory and time of the batch tool on the large session of bench_cli
# (a 5000 x 5000 PNG and 100 000 points), beside reading the file once.
#   bench/cli_peak.sh [BUILD_DIR]      (default build/bench)
set -eu
build=${1:-build/bench}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bench/bench_cli" --make-session "$tmp/big.phs"
ls -l "$tmp/big.phs"
run() {
    label=$1; shift
    /usr/bin/time -v "$@" > /dev/null 2> "$tmp/time.txt"
    # CPU time beside the wall clock: on a shared machine the latter waits
    # for the others.
    printf '%-14s %8s wall  %5s user  %5s sys  %8s KiB peak\n' "$label" \
        "$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$tmp/time.txt")" \
        "$(sed -n 's/.*User time (seconds): //p' "$tmp/time.txt")" \
        "$(sed -n 's/.*System time (seconds): //p' "$tmp/time.txt")" \
        "$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$tmp/time.txt")"
}
run "cat (floor)" cat "$tmp/big.phs"
run "export csv" "$build/cli/curvegleaner-cli" export "$tmp/big.phs" "$tmp/out.csv"
run "export json" "$build/cli/curvegleaner-cli" export "$tmp/big.phs" "$tmp/out.json"
run "info" "$build/cli/curvegleaner-cli" info "$tmp/big.phs"
