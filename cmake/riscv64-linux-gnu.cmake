# Cross build for Linux on 64-bit RISC-V (Debian's riscv64), tests run under qemu-riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(TRELISCA_CROSS_TRIPLE riscv64-linux-gnu)
set(TRELISCA_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
