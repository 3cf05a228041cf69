#!/usr/bin/env bash
# Runs two builds of tolvane-cli over every MIB file of the shared corpus and compares what they
# give: the library written for each file (with an empty cache, then with the cache the first
# run left), the messages and the exit status of `import --verbose` and of `parse`.
#   tools/behaviour/compare.sh OLD_BIN_DIR NEW_BIN_DIR [CORPUS_DIR] [OUT_DIR]
# Prints one line per difference and a summary; exits 1 when anything differs. An OUT_DIR that
# already holds the old build's outputs of an earlier run keeps them: only the new build runs.
set -uo pipefail
old=$(realpath "${1:?bin folder of the old build}")
new=$(realpath "${2:?bin folder of the new build}")
corpus=$(realpath "${3:-$(dirname "$0")/../../../shared/mibs}")
out=${4:-$(mktemp -d)}
mkdir -p "$out"

# One run of one build over one file: the library's bytes and the messages, with the build's own
# folder and the cache folder written as fixed words so the two builds' texts compare.
run_one() {
  local bin=$1 tag=$2 file=$3
  local folder key cache
  folder=$(dirname "$file")
  key=$(printf '%s' "$file" | md5sum | cut -c1-16)
  local dir="$out/$tag/$key"
  # A cache of the file's own: empty for the first pass, as the first pass left it for the second.
  cache="$out/cache/$tag/$key"
  mkdir -p "$dir" "$cache"
  for pass in cold warm; do
    TOLVANE_CACHE_DIR="$cache" "$bin/tolvane-cli" import --verbose --user-dir "$folder" -o "$dir/$pass.vqlib" "$file" \
      >"$dir/$pass.out" 2>&1
    echo "exit $?" >>"$dir/$pass.out"
    sed -i -e "s#$bin#BIN#g" -e "s#$cache#CACHE#g" "$dir/$pass.out"
  done
  "$bin/tolvane-cli" parse "$file" >"$dir/parse.out" 2>&1
  echo "exit $?" >>"$dir/parse.out"
  sed -i -e "s#$bin#BIN#g" "$dir/parse.out"
  echo "$file" >"$dir/name"
}
export -f run_one
export out

files=$(find "$corpus" -type f ! -name README.md | sort)
for tag in old new; do
  bin=$old
  [ $tag = new ] && bin=$new
  if [ $tag = old ] && [ -d "$out/old" ] && [ "$(ls "$out/old" | wc -l)" -eq "$(printf '%s\n' $files | wc -l)" ]; then
    echo "old build: outputs of an earlier run in $out/old"
    continue
  fi
  rm -rf "${out:?}/$tag"
  printf '%s\n' $files | xargs -P 2 -I{} bash -c "run_one '$bin' $tag '{}'"
  rm -rf "$out/cache/$tag"
done

differ=0
total=0
for dir in "$out"/old/*; do
  key=$(basename "$dir")
  total=$((total + 1))
  for f in cold.vqlib warm.vqlib cold.out warm.out parse.out; do
    if ! cmp -s "$dir/$f" "$out/new/$key/$f"; then
      echo "differs: $(cat "$dir/name") $f"
      differ=$((differ + 1))
    fi
  done
done
echo "$total files, $differ differences (outputs in $out)"
[ $differ = 0 ]
