#!/usr/bin/env bash
# Builds the session-file fuzzer with clang and runs it for a bounded time.
# Skipped (exit 0) when clang or its libFuzzer runtime is missing. A crash
# input is kept in tests/data/fuzz-regress/, where a normal test loads it from
# then on, and the run fails.
#   tests/fuzz/run.sh BUILD_DIR [JOBS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build/fuzz}
JOBS=${2:-2}
SECONDS_TO_RUN=${3:-60}

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "fuzz: clang not found, fuzzing skipped"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "fuzz: clang's libFuzzer runtime (libclang-rt-dev) not found, fuzzing skipped"
  exit 0
fi

cmake -S tests/fuzz -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" -j "$JOBS"

# The fuzzer adds inputs to its working corpus; the seeds in the repository
# stay as they are.
corpus="$BUILD/corpus"
artifacts="$BUILD/artifacts"
mkdir -p "$corpus" "$artifacts"
cp -n tests/fuzz/corpus/* "$corpus/" 2>/dev/null || true
# Inputs that once broke the loader are good starting points too.
cp -n tests/data/fuzz-regress/* "$corpus/" 2>/dev/null || true
rm -f "$artifacts"/*

status=0
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=allocator_may_return_null=1 \
  LSAN_OPTIONS=suppressions=tests/lsan.supp:print_suppressions=0 \
  "$BUILD/fuzz_session" -max_total_time="$SECONDS_TO_RUN" -timeout=20 -rss_limit_mb=4096 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" \
  >"$BUILD/fuzz.log" 2>&1 || status=$?
tail -n 20 "$BUILD/fuzz.log"
if [ "$status" -ne 0 ]; then
  mkdir -p tests/data/fuzz-regress
  for f in "$artifacts"/*; do
    [ -f "$f" ] || continue
    keep="tests/data/fuzz-regress/$(basename "$f")"
    cp "$f" "$keep"
    echo "fuzz: failing input kept as $keep"
  done
  echo "fuzz: the session loader failed (see $BUILD/fuzz.log)"
  exit 1
fi
echo "fuzz: no failure in ${SECONDS_TO_RUN}s"
