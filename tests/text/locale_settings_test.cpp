/*
 * Checks that ReadFormatSettings sets DecimalSeparator from the locale files under a given root,
 * and which paths FormatSettingsWatchPaths lists for a root. The fixture puts '#' into the
 * separator and a test writes files into a temporary tree. The read must then replace the '#' with
 * the configured separator, or with a point where none can be used.
 */
#include <gtest/gtest.h>

#include "locale_test_tree.h"
#include "text/format_settings.h"

namespace trelisca {
namespace {

class ReadFormatSettingsTest : public LocaleTreeTest {
protected:
    void SetUp() override {
        LocaleTreeTest::SetUp();
        saved_ = DecimalSeparator;
        DecimalSeparator = '#';  // every read must overwrite it
    }
    void TearDown() override {
        DecimalSeparator = saved_;
        LocaleTreeTest::TearDown();
    }

    // The result comes back through the process-wide DecimalSeparator, so the call changes it
    // although the method is const.
    char ReadFromTree() const {
        ReadFormatSettings(Root());
        return DecimalSeparator;
    }

private:
    char saved_ = '.';
};

struct SettingsCase {
    const char* defaultLocale;
    char separator;
};

TEST_F(ReadFormatSettingsTest, SeparatorOfTheConfiguredLocale) {
    // LC_NUMERIC beats LANG in the third row and LC_ALL beats it in the fourth; the two locales in
    // each have different separators, so the result tells which one was used.
    const SettingsCase cases[] = {
        {"LANG=it_IT.UTF-8\n", ','},
        {"LANG=en_US.UTF-8\n", '.'},
        {"LANG=en_US.UTF-8\nLC_NUMERIC=de_DE.UTF-8\n", ','},
        {"LANG=it_IT.UTF-8\nLC_ALL=en_US.UTF-8\n", '.'},
        {"LANG=ps_AF.UTF-8\n", '.'},  // its separator has two bytes
        {"LANG=xx_NOWHERE.UTF-8\n", '.'},
        {"LANG=C\n", '.'},
        {"LANG=POSIX\n", '.'},
        {"LANG=\n", '.'},
        {"LANG=it_IT.UTF-8 trailing words\n", '.'},  // malformed
    };
    for (const SettingsCase& c : cases) {
        WriteDefaultLocale(c.defaultLocale);
        // Without this reset, a read that wrote nothing would pass after a row with the same
        // separator.
        DecimalSeparator = '#';
        EXPECT_EQ(ReadFromTree(), c.separator) << c.defaultLocale;
    }
}

TEST_F(ReadFormatSettingsTest, LocaleConfWinsOverDefaultLocale) {
    WriteDefaultLocale("LANG=en_US.UTF-8\n");
    WriteLocaleConf("LANG=\"it_IT.UTF-8\"\n");
    EXPECT_EQ(ReadFromTree(), ',');
}

TEST_F(ReadFormatSettingsTest, MissingTreeGivesPoint) {
    ReadFormatSettings(Root() / "absent");
    EXPECT_EQ(DecimalSeparator, '.');
}

// The user's locale in the process environment is not the system's.
TEST_F(ReadFormatSettingsTest, ProcessEnvironmentPlaysNoPart) {
    const ScopedVariable all("LC_ALL", "it_IT.UTF-8");
    const ScopedVariable numeric("LC_NUMERIC", "it_IT.UTF-8");
    const ScopedVariable lang("LANG", "it_IT.UTF-8");
    WriteDefaultLocale("LANG=en_US.UTF-8\n");
    EXPECT_EQ(ReadFromTree(), '.');
    // With no locale in the file, a comma here would mean that the variables above had been used.
    WriteDefaultLocale("# no locale set\n");
    EXPECT_EQ(ReadFromTree(), '.');
    ReadFormatSettings(Root() / "absent");
    EXPECT_EQ(DecimalSeparator, '.');
}

TEST(FormatSettingsWatchPathsTest, TheFilesAndEveryDirectoryAboveThem) {
    // Comparing whole vectors fixes the order too: directories from the root down, then the two
    // files.
    EXPECT_EQ(FormatSettingsWatchPaths("/srv/root"),
              (std::vector<std::filesystem::path>{"/srv/root", "/srv/root/etc", "/srv/root/etc/default",
                                                  "/srv/root/etc/locale.conf", "/srv/root/etc/default/locale"}));
    EXPECT_EQ(FormatSettingsWatchPaths(), (std::vector<std::filesystem::path>{
                                              "/", "/etc", "/etc/default", "/etc/locale.conf", "/etc/default/locale"}));
}

}  // namespace
}  // namespace trelisca
