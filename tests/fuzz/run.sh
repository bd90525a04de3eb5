#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time, JOBS at a
# time. BUILD_DIR is a tree configured with tests/fuzz/compilers.sh (make
# test passes its test tree, whose libraries the targets link); a folder not
# configured yet becomes a fuzz-only tree (optimised, no tests). Skipped (exit
# 0) when the tree was built without clang's libFuzzer. A crash input is kept
# in tests/data/fuzz-regress/ (session files, which a normal test loads from
# then on) or tests/data/fuzz-regress/TARGET/, and the run fails.
#   tests/fuzz/run.sh BUILD_DIR [JOBS] [SECONDS_PER_TARGET] [TARGET...]
# TARGET is session, settings, picture, number, exact, vectorpdf (every one by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build/fuzz}
JOBS=${2:-2}
SECONDS_TO_RUN=${3:-30}
shift $(( $# < 3 ? $# : 3 ))
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(session settings picture number exact vectorpdf)
# The tests' short runs start from a fixed seed, so a run that passed here
# takes the same path again; FUZZ_SEED=0 lets libFuzzer pick one (long runs).
SEED=${FUZZ_SEED:-1}

# A tree of the former stand-alone fuzz project is made anew.
if grep -qx 'CMAKE_PROJECT_NAME:STATIC=CurveGleanerFuzz' "$BUILD/CMakeCache.txt" 2>/dev/null; then
  rm -rf "$BUILD"
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  # compilers.sh says why when there is no libFuzzer.
  options=$(bash tests/fuzz/compilers.sh)
  [ -n "$options" ] || exit 0
  # shellcheck disable=SC2086
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCG_SANITIZE=ON -DCG_BUILD_TESTS=OFF \
    $options >/dev/null
fi
if ! grep -qx 'CG_FUZZ:BOOL=ON' "$BUILD/CMakeCache.txt"; then
  echo "fuzz: $BUILD was built without clang's libFuzzer (clang or libclang-rt-dev missing), fuzzing skipped"
  exit 0
fi
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]/#/fuzz_}"

# The longest input worth trying for each target.
max_len() {
  case "$1" in
    number) echo 256 ;;
    exact) echo 4096 ;;
    settings) echo 8192 ;;
    *) echo 65536 ;;
  esac
}

# The session target writes every input to a temporary file for the storage
# layer to open; on a disk shared with a build that I/O, not the code under
# test, set the pace (about 800 inputs/s against 6,000 on a memory file
# system). Use shared memory when there is some.
FUZZ_BASE=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && FUZZ_BASE=/dev/shm
FUZZ_TMP=$(mktemp -d "$FUZZ_BASE/cgfuzz.XXXXXX")
trap 'rm -rf "$FUZZ_TMP"' EXIT

# Each target runs on one core for its time; JOBS of them run at once, so
# the fuzzing of `make test` takes its seconds per target on every core.
fuzz_one() {
  local t=$1
  # The fuzzer adds inputs to its working corpus; the seeds in the
  # repository stay as they are.
  local corpus="$BUILD/corpus/$t"
  local artifacts="$BUILD/artifacts/$t"
  local regress="tests/data/fuzz-regress"
  [ "$t" = session ] || regress="$regress/$t"
  mkdir -p "$corpus" "$artifacts"
  cp -n "tests/fuzz/corpus/$t"/* "$corpus/" 2>/dev/null || true
  # Inputs that once broke a target are good starting points too.
  find "$regress" -maxdepth 1 -type f -exec cp -n {} "$corpus/" \; 2>/dev/null || true
  rm -f "$artifacts"/*

  # A picture that passes the size checks stays far below 256 MB (its
  # target allows small pictures only): a larger allocation is a failure.
  local limit=()
  [ "$t" = picture ] && limit=(-malloc_limit_mb=256)
  # Targets running side by side each get their own temporary folder.
  mkdir -p "$FUZZ_TMP/$t"
  TMPDIR="$FUZZ_TMP/$t" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=allocator_may_return_null=1 \
    LSAN_OPTIONS=suppressions=tests/lsan.supp:print_suppressions=0 \
    "$BUILD/fuzz_$t" -max_total_time="$SECONDS_TO_RUN" -seed="$SEED" -timeout=20 -rss_limit_mb=4096 "${limit[@]}" \
    -max_len="$(max_len "$t")" -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" \
    >"$BUILD/fuzz_$t.log" 2>&1
}

# Reports a finished target; a failing one keeps its inputs and fails the run.
report() {
  local t=$1 status=$2
  local artifacts="$BUILD/artifacts/$t"
  local regress="tests/data/fuzz-regress"
  [ "$t" = session ] || regress="$regress/$t"
  local runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/fuzz_$t.log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$BUILD/fuzz_$t.log" | tail -n 1 || true)
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$BUILD/fuzz_$t.log"
    mkdir -p "$regress"
    for f in "$artifacts"/*; do
      [ -f "$f" ] || continue
      keep="$regress/$(basename "$f")"
      cp "$f" "$keep"
      echo "fuzz: failing input kept as $keep"
    done
    echo "fuzz: $t failed (see $BUILD/fuzz_$t.log)"
    failed+=("$t")
  else
    echo "fuzz: $t: no failure in ${SECONDS_TO_RUN}s, ${runs:-?} inputs, ${cov:-cov: ?}"
  fi
}

failed=()
[ "$JOBS" -ge 1 ] 2>/dev/null || JOBS=1
for ((i = 0; i < ${#TARGETS[@]}; i += JOBS)); do
  batch=("${TARGETS[@]:i:JOBS}")
  pids=()
  for t in "${batch[@]}"; do
    fuzz_one "$t" &
    pids+=($!)
  done
  for k in "${!batch[@]}"; do
    status=0
    wait "${pids[$k]}" || status=$?
    report "${batch[$k]}" "$status"
  done
done
[ ${#failed[@]} -eq 0 ] || exit 1
