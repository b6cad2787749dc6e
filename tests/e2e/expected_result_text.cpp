// Prints, one line each, the result text the window must show for each n on
// the command line. The digits are written down here, not computed: a run
// that took them from the program's own libraries would pass a wrong sum.
// Only the decimal separator comes from the system's settings, as the
// window's does.
#include <cstdio>
#include <cstring>
#include <string>

#include "text/format_settings.h"

namespace {

struct Expected {
    const char* n;
    const char* text;  // with '.' standing for the decimal separator
};

constexpr Expected Results[] = {
    {"1000", "4.436"},
    {"-2147483648", "-2147483648.000"},
    {"2147483647", "11.725"},
};

}  // namespace

int main(int argc, char** argv) {
    trelisca::ReadFormatSettings();
    for (int i = 1; i < argc; ++i) {
        const Expected* found = nullptr;
        for (const Expected& result : Results) {
            if (std::strcmp(result.n, argv[i]) == 0) found = &result;
        }
        if (!found) {
            std::fprintf(stderr, "expected_result_text: no result written down for n = %s\n", argv[i]);
            return 2;
        }
        std::string text = found->text;
        text[text.find('.')] = trelisca::DecimalSeparator;
        std::printf("%s\n", text.c_str());
    }
    return 0;
}
