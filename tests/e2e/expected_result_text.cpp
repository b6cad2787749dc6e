// Prints, one line each, the result text that the core and the number text
// give for each n on the command line, with the system's decimal separator:
// what the window must show for that n.
#include <cstdio>
#include <cstdlib>

#include "core/expected_loops.h"
#include "core/real6.h"
#include "text/format_fixed.h"
#include "text/format_settings.h"

int main(int argc, char** argv) {
    trelisca::ReadFormatSettings();
    for (int i = 1; i < argc; ++i) {
        const auto n = static_cast<std::int32_t>(std::strtol(argv[i], nullptr, 10));
        const trelisca::Real6 sum = trelisca::ExpectedKnots(n);
        std::printf("%s\n", trelisca::FormatFixed(trelisca::Real6ToExtended(sum), 12, 3).c_str());
    }
    return 0;
}
