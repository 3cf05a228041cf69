#!/usr/bin/env bash
# Library file benchmark: save and load of a generated 50,000-entry library against xmllint.
#   bench/library/run.sh [bench_library options, e.g. --runs 5 --keep DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v xmllint >/dev/null || { echo "xmllint missing (apt-get install libxml2-utils)" >&2; exit 2; }
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j2 --target bench_library >/dev/null
exec nice -n 10 build-bench/bin/bench_library "$@"
