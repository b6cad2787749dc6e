// What a fuzz target does when a property fails: says which, with the input's
// text, and aborts, so that libFuzzer keeps the input as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace trelisca {

inline void Require(bool holds, const char* property, std::string_view text) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\ntext: \"%.*s\"\n", property, static_cast<int>(text.size()), text.data());
    std::abort();
}

}  // namespace trelisca
