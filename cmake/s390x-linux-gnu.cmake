# Cross build for Linux on 64-bit IBM Z, big-endian (Debian's s390x), tests run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TRELISCA_CROSS_TRIPLE s390x-linux-gnu)
set(TRELISCA_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
