#!/usr/bin/env bash
# One entry point for building, running, testing, fuzzing and benchmarking.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  fonts-dejavu-core libssl-dev libicu-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev zlib1g-dev libsqlite3-dev libopus-dev libspeexdsp-dev libprotobuf-dev protobuf-compiler)
# The voice server the demo and the voice tests run.
VOICE_PACKAGES=(mumble-server)
TEST_PACKAGES=(python3 python3-websockets nodejs node-ws openssl "${VOICE_PACKAGES[@]}")
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

usage() {
  cat <<'TXT'
usage: ./dev.sh COMMAND
  run [ARGS...]       build and play against the local server (window if a display is there,
                      otherwise headless for a few seconds with a screenshot)
  test [--sanitize]   build and run every test (ASan+UBSan with --sanitize)
  fuzz [SECONDS]      run every fuzz target for SECONDS each (default 30)
  bench               build and run the benchmarks
  golden              record the golden session recordings (tests/data/golden.txt) again
                      from the local server
TXT
}

# Installs what is missing when root; otherwise prints the exact command and stops.
need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "dev.sh: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "dev.sh: missing packages; run:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
  fi
}

jobs() { nproc 2>/dev/null || echo 2; }

configure_and_build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

cmd_run() {
  need_packages "${BUILD_PACKAGES[@]}" "${VOICE_PACKAGES[@]}"
  configure_and_build build
  # --local-server: kovara says so and plays on when this build has no local server yet.
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/src/app/kovara --local-server "$@"
  fi
  # No display: play the new-player demo headless, from a fresh data dir so it always starts
  # as a new player, and keep its last frame.
  local shot="$ROOT/build/kovara-run.png" data="$ROOT/build/demo-data"
  rm -rf "$data"
  build/src/app/kovara --local-server --headless --virtual-time --steps 800 --data-dir "$data" \
    --input-script "$ROOT/assets/demo/new-player.script" --screenshot "$shot" "$@"
  echo "No display: played the new-player demo headless; screenshot written to $shot"
}

cmd_test() {
  need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  if [ "${1:-}" = "--sanitize" ]; then
    BUILD_TYPE=Debug configure_and_build build-asan -DKVO_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$(jobs)" -LE nosanitize
  else
    configure_and_build build
    ctest --test-dir build --output-on-failure -j "$(jobs)"
  fi
}

cmd_fuzz() {
  need_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
  local seconds=${1:-30}
  CC=clang CXX=clang++ BUILD_TYPE=RelWithDebInfo configure_and_build build-fuzz -DKVO_FUZZ=ON
  local status=0
  for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    local corpus="build-fuzz/corpus/$(basename "$target")"
    mkdir -p "$corpus"
    echo "== $(basename "$target") for ${seconds}s"
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" 2>&1 | tail -n 3 || status=1
  done
  return $status
}

cmd_bench() {
  need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  BUILD_TYPE=Release configure_and_build build-bench
  for b in build-bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
  done
}

# Each line of tests/data/golden.txt: a fresh headless run against the local server,
# recorded into tests/data/NAME.kvorec.
cmd_golden() {
  need_packages "${BUILD_PACKAGES[@]}"
  configure_and_build build
  local name script steps map data
  while read -r name script steps map; do
    case "$name" in ''|'#'*) continue ;; esac
    data=$(mktemp -d)
    build/src/app/kovara --local-server --headless --virtual-time --steps "$steps" --data-dir "$data" \
      --input-script "$script" --record "tests/data/$name.kvorec" >"build/golden-$name.log" 2>&1 ||
      { cat "build/golden-$name.log"; exit 1; }
    rm -rf "$data"
    echo "tests/data/$name.kvorec"
  done < tests/data/golden.txt
  echo "Recorded the golden sessions; ctest -R golden replays them."
}

case "${1:-}" in
  run) shift; cmd_run "$@" ;;
  test) shift; cmd_test "$@" ;;
  fuzz) shift; cmd_fuzz "$@" ;;
  bench) shift; cmd_bench "$@" ;;
  golden) shift; cmd_golden ;;
  -h|--help|help|"") usage ;;
  *) echo "dev.sh: unknown command '$1'"; usage; exit 2 ;;
esac
