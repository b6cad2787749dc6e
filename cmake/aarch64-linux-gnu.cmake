# Cross build for Linux on 64-bit ARM (Debian's arm64), tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TRELISCA_CROSS_TRIPLE aarch64-linux-gnu)
set(TRELISCA_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
