#include "text/locale_radix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "locale_test_tree.h"

namespace trelisca {
namespace {

struct RadixCase {
    const char* locale;
    const char* separator;
};

// Reads the compiled locale data of the system (Debian's locales-all).
TEST(LocaleDecimalSeparatorTest, ComesFromTheNamedLocale) {
    const RadixCase cases[] = {
        {"it_IT.UTF-8", ","},
        {"de_DE.UTF-8", ","},
        {"en_US.UTF-8", "."},
        {"ps_AF.UTF-8", "\xd9\xab"},  // the Arabic decimal separator, two bytes
        {"C", "."},
        {"POSIX", "."},
        {"xx_NOWHERE.UTF-8", ""},
        {"", ""},
    };
    for (const RadixCase& c : cases) EXPECT_EQ(LocaleDecimalSeparator(c.locale), c.separator) << c.locale;
}

// An empty name would make the C library take the locale from the process
// environment; it must not.
TEST(LocaleDecimalSeparatorTest, EmptyNameIgnoresTheEnvironment) {
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old != nullptr ? old : "";
    ASSERT_EQ(setenv("LC_ALL", "it_IT.UTF-8", 1), 0);
    EXPECT_EQ(LocaleDecimalSeparator(""), "");
    if (old != nullptr) {
        setenv("LC_ALL", saved.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

// A user-made "en_US.UTF-8" with a comma, in a directory that LOCPATH names
// first: the C library would take it over the system's, and must not here.
using LocaleSearchPathTest = LocaleTreeTest;

TEST_F(LocaleSearchPathTest, UserLocalePathPlaysNoPart) {
    const std::filesystem::path italian = "/usr/lib/locale/it_IT.utf8/LC_NUMERIC";
    std::error_code error;
    if (!std::filesystem::is_regular_file(italian, error)) {
        GTEST_SKIP() << "needs the compiled locale directories of locales-all under /usr/lib/locale";
    }
    const std::filesystem::path userLocale = Root() / "en_US.UTF-8";
    std::filesystem::create_directories(userLocale);
    std::filesystem::copy_file(italian, userLocale / "LC_NUMERIC");

    const ScopedVariable path("LOCPATH", Root().c_str());
    EXPECT_EQ(LocaleDecimalSeparator("en_US.UTF-8"), ".");
    EXPECT_EQ(LocaleDecimalSeparator("it_IT.UTF-8"), ",");
    EXPECT_STREQ(std::getenv("LOCPATH"), Root().c_str());  // left as it was
}

}  // namespace
}  // namespace trelisca
