# Sourced by scripts/test and scripts/run-demo: both build in one tree, build/, configured the way
# the tests need it, so the demo's build is the first part of the tests' and neither undoes the
# other's configuration. See scripts/test for what the options do.
px_configure_build() {
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRADELIX_DEBUG_INFO=lines \
    -DPRADELIX_LINKER=lld -DPRADELIX_UNITY=ON -DPRADELIX_POLYGON_ASSERTS=tests -DPRADELIX_TEST_OPT=-O1 >/dev/null
}
