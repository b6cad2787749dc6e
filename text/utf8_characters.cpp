#include "text/utf8_characters.h"

namespace trelisca {
namespace {

using Byte = unsigned char;

constexpr bool IsContinuation(Byte b) { return (b & 0xC0) == 0x80; }

// Returns the length of the well-formed sequence at the start of [p, end), or
// 1 when there is none there. The second byte's range excludes overlong
// forms, surrogates and code points above U+10FFFF.
std::size_t SequenceLength(const Byte* p, const Byte* end) {
    const Byte lead = *p;
    std::size_t length = 0;
    Byte secondLow = 0x80;
    Byte secondHigh = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return 1;
    }
    if (static_cast<std::size_t>(end - p) < length) return 1;
    if (p[1] < secondLow || p[1] > secondHigh) return 1;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(p[i])) return 1;
    }
    return length;
}

}  // namespace

bool HasMoreCharactersThan(std::string_view text, std::size_t limit) {
    const Byte* p = reinterpret_cast<const Byte*>(text.data());
    const Byte* const end = p + text.size();
    // No text of at most `limit` bytes can hold more characters than that.
    if (text.size() <= limit) return false;
    for (std::size_t count = 0; p != end; ++count) {
        if (count == limit) return true;
        p += SequenceLength(p, end);
    }
    return false;
}

}  // namespace trelisca
