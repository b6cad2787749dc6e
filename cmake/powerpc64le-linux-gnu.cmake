# Cross build for Linux on 64-bit POWER, little-endian (Debian's ppc64el), tests run under qemu-ppc64le.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(TRELISCA_CROSS_TRIPLE powerpc64le-linux-gnu)
set(TRELISCA_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
