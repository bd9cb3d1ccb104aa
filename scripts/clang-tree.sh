# Sourced by check-sanitizers.sh and fuzz-smoke.sh: the one clang tree both use. Every engine library is compiled
# once, with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage hooks; the tests link the
# libraries as they are, and each fuzz target adds libFuzzer's own main. Two trees would compile everything twice.
build=build-clang
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=ON \
  -DKORVA_SANITIZE=ON -DKORVA_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
