#!/usr/bin/env bash
# Prints the CMake options of a tree that builds the fuzz targets (clang and
# CG_FUZZ=ON) when clang and its libFuzzer runtime are installed. Otherwise it
# says why on stderr and prints nothing: the tree is built with the default
# compiler and fuzzing is skipped.
set -euo pipefail
if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "fuzz: clang not found, the tests are built with the default compiler and fuzzing is skipped" >&2
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "fuzz: clang's libFuzzer runtime (libclang-rt-dev) not found, the tests are built with the default compiler and fuzzing is skipped" >&2
  exit 0
fi
# Full paths, so that a later configure of the same tree sees the same compiler.
echo "-DCMAKE_C_COMPILER=$(command -v clang) -DCMAKE_CXX_COMPILER=$(command -v clang++) -DCG_FUZZ=ON"
