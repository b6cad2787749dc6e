// A temporary directory tree standing in for the root of a system, with its
// locale configuration files written by the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace trelisca {

class LocaleTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelisca-locale-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    const std::filesystem::path& Root() const { return root_; }

    void Write(const std::filesystem::path& relative, std::string_view text) const {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void WriteLocaleConf(std::string_view text) const { Write("etc/locale.conf", text); }
    void WriteDefaultLocale(std::string_view text) const { Write("etc/default/locale", text); }

private:
    std::filesystem::path root_;
};

}  // namespace trelisca
