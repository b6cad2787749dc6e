# Cross build for a Debian architecture with Debian's cross compiler; the
# target's toolchain file (cmake/<triple>.cmake) sets TRELISCA_CROSS_TRIPLE,
# CMAKE_SYSTEM_PROCESSOR and TRELISCA_QEMU (the qemu-user program for the
# target) and includes this file. The test programs run under qemu-user with
# the cross C library as its root, so ctest runs them as if they were native.
#
# Libraries built for the target outside the cross root (GoogleTest under
# build/cross/<arch>/) are found through TRELISCA_TARGET_PREFIX, a list of
# install prefixes that are searched as extra target roots.
set(CMAKE_SYSTEM_NAME Linux)

set(TRELISCA_CROSS_ROOT /usr/${TRELISCA_CROSS_TRIPLE})

set(CMAKE_C_COMPILER ${TRELISCA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TRELISCA_CROSS_TRIPLE}-g++)

# Target headers, libraries and packages come only from the target roots;
# programs (moc, code generators) run on the build machine.
set(CMAKE_FIND_ROOT_PATH ${TRELISCA_CROSS_ROOT} ${TRELISCA_TARGET_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRELISCA_TARGET_PREFIX)

# The target's dynamic loader and libraries (libc, libstdc++) live under the
# cross root; -L makes qemu look there first and fall back to the host's
# files, which is how the target's glibc finds the host's locale data in
# /usr/lib/locale. That data is in the host's byte order, so a big-endian
# target is given TRELISCA_QEMU_ROOT instead: a root that links to the cross
# root's libraries and holds the locales the tests use compiled big-endian.
if(NOT TRELISCA_QEMU_ROOT)
  set(TRELISCA_QEMU_ROOT ${TRELISCA_CROSS_ROOT})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRELISCA_QEMU_ROOT)
find_program(TRELISCA_QEMU_PROGRAM ${TRELISCA_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TRELISCA_QEMU_PROGRAM} -L ${TRELISCA_QEMU_ROOT})
