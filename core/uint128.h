// 128-bit unsigned integer for the exact intermediate products and quotients
// of the arithmetic emulation: the compiler's own type where it has one
// (GCC and Clang on 64-bit targets; __extension__ keeps -Wpedantic quiet),
// otherwise the two-word class of uint128_portable.h, which gives the same
// results. Building with TRELISCA_PORTABLE_UINT128 defined uses the class
// everywhere, so a 64-bit host can build and test what a 32-bit target runs.
#pragma once

#include "core/uint128_portable.h"

namespace trelisca {

#if defined(__SIZEOF_INT128__) && !defined(TRELISCA_PORTABLE_UINT128)
__extension__ typedef unsigned __int128 uint128;
inline constexpr bool Uint128IsBuiltIn = true;
#else
using uint128 = PortableUint128;
inline constexpr bool Uint128IsBuiltIn = false;
#endif

}  // namespace trelisca
