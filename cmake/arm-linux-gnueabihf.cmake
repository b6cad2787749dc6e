# Cross build for Linux on 32-bit ARM with hardware floating point (Debian's armhf), tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TRELISCA_CROSS_TRIPLE arm-linux-gnueabihf)
set(TRELISCA_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
