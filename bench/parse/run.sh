#!/usr/bin/env bash
# Parse benchmark: our reader against net-snmp loading the same folders, in one run.
#   bench/parse/run.sh [MIBS_DIR]     (default ../shared/mibs beside the checkout)
# Prints our throughput, net-snmp's time, the ratio (ours / net-snmp; goal <= 1.0) and the peak
# memory of parsing the largest file alone (goal < 100 MB).
set -euo pipefail
cd "$(dirname "$0")/../.."
mibs=$(realpath "${1:-../shared/mibs}")
dirs=("$mibs/rfc" "$mibs/cisco")

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target bench_parse >/dev/null
bench=build/bin/bench_parse

now() { date +%s.%N; }

echo "== tolvane reader"
"$bench" "${dirs[@]}" | tee /tmp/bench_parse.$$
ours=$(awk '/^seconds:/ {print $2}' /tmp/bench_parse.$$)
rm -f /tmp/bench_parse.$$

echo "== net-snmp: snmptranslate -M rfc:cisco -m ALL -Tz"
start=$(now)
MIBDIRS= snmptranslate -M "${dirs[0]}:${dirs[1]}" -m ALL -Tz >/dev/null 2>&1 || true
end=$(now)
theirs=$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}')
printf 'seconds: %.3f\n' "$theirs"
awk -v a="$ours" -v b="$theirs" 'BEGIN {printf "== ratio (ours / net-snmp): %.2f\n", a / b}'

largest=$(find "${dirs[@]}" -maxdepth 1 -type f -printf '%s %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)
echo "== largest file alone: $largest"
/usr/bin/time -v "$bench" --single "$largest" 2>/tmp/bench_time.$$ >/dev/null
kb=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' /tmp/bench_time.$$)
rm -f /tmp/bench_time.$$
awk -v kb="$kb" 'BEGIN {printf "peak memory: %.1f MB\n", kb / 1024}'
