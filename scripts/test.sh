#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the fuzz
# targets briefly, the suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# and last the suite of the normal build (its summary closes the run).
source "$(dirname "$0")/common.sh"
ox_install_packages
export OX_BACKEND=headless

ox_build fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOX_FUZZ=ON -DOX_SANITIZE=ON -DOX_TESTS=OFF -DOX_BENCH=OFF
"$OX_TOP/scripts/fuzz.sh" "$OX_TOP/build/fuzz" "${OX_FUZZ_SECONDS:-20}"

ox_build asan -DCMAKE_BUILD_TYPE=Debug -DOX_SANITIZE=ON -DOX_WERROR=ON -DOX_BENCH=OFF
(cd "$OX_TOP/build/asan" && ASAN_OPTIONS=detect_leaks=1 ctest -j "$OX_JOBS" --output-on-failure --timeout 300)

# The worker and dialog tests under ThreadSanitizer (only their own target).
cmake -S "$OX_TOP" -B "$OX_TOP/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOX_TSAN=ON -DOX_BENCH=OFF \
  -DOX_WERROR=ON >/dev/null
cmake --build "$OX_TOP/build/tsan" -j "$OX_JOBS" --target desktop_threads_test coursemanager_threads_test
(cd "$OX_TOP/build/tsan/tests/desktop_threads" && TSAN_OPTIONS=halt_on_error=1 ./desktop_threads_test)
(cd "$OX_TOP/build/tsan/tests/coursemanager_app" && TSAN_OPTIONS=halt_on_error=1 ./coursemanager_threads_test)

ox_build ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOX_WERROR=ON
cd "$OX_TOP/build/ci" && ctest -j "$OX_JOBS" --output-on-failure --timeout 300

# The README's first command opens the title in a window: under a virtual display, bounded.
timeout 1800 "$OX_TOP/scripts/window_check.sh" "$OX_TOP/build/ci/test-tmp/title.png"
