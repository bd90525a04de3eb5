#!/bin/sh
# apply of one template to 200 charts of 2 megapixels with -j 1 and -j 2:
# wall clock, CPU time and the speed-up, beside the baseline of decoding a
# picture and extracting its series (bench_apply, in-process). The machine's
# load is printed too: other work on a 2-core machine takes the second core
# from -j 2.
#   bench/apply_scaling.sh [BUILD_DIR] [RUNS]      (default build/bench, 3)
set -eu
build=${1:-build/bench}
runs=${2:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bench/bench_apply" --make-pictures "$tmp/in"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
CG_BENCH_PICTURES="$tmp/in" "$build/bench/bench_apply" --benchmark_filter=DecodeAndExtract 2>/dev/null | grep '^BM_'
best() { sort -n | head -1; }
for j in 1 2; do
    : > "$tmp/walls.$j"
    for r in $(seq "$runs"); do
        rm -rf "$tmp/out"
        /usr/bin/time -f '%e %U %S %M' -o "$tmp/time.txt" \
            "$build/cli/curvegleaner-cli" apply "$tmp/in/template.phs" "$tmp"/in/chart*.png \
            --outdir "$tmp/out" -j "$j" > /dev/null 2>&1
        read -r wall user sys peak < "$tmp/time.txt"
        printf -- '-j %s run %s: %6.2f s wall  %6.2f s user  %5.2f s sys  %6d KiB peak  %6.1f ms/picture\n' \
            "$j" "$r" "$wall" "$user" "$sys" "$peak" "$(echo "$wall * 1000 / 200" | bc -l)"
        echo "$wall" >> "$tmp/walls.$j"
    done
done
w1=$(best < "$tmp/walls.1")
w2=$(best < "$tmp/walls.2")
printf 'best -j 1: %.2f s, best -j 2: %.2f s, speed-up %.2fx\n' "$w1" "$w2" "$(echo "$w1 / $w2" | bc -l)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
