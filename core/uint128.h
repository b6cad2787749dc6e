// 128-bit unsigned integer for the exact intermediate products and quotients
// of the arithmetic emulation. __extension__ keeps -Wpedantic quiet: the type
// is a compiler extension of GCC and Clang on every 64-bit target.
#pragma once

namespace trelisca {
__extension__ typedef unsigned __int128 uint128;
}
