# Cross build for Linux on 32-bit x86, whose floating-point unit is the x87 (Debian's i386), tests run under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TRELISCA_CROSS_TRIPLE i686-linux-gnu)
set(TRELISCA_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
