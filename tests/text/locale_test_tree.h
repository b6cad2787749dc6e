// A temporary directory tree standing in for the root of a system, with its
// locale configuration files written by the test; and a variable of the
// process environment set for one scope.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tests/temporary_root_test.h"

namespace trelisca {

class LocaleTreeTest : public TemporaryRootTest {
protected:
    void WriteLocaleConf(std::string_view text) const { Write("etc/locale.conf", text); }
    void WriteDefaultLocale(std::string_view text) const { Write("etc/default/locale", text); }
};

// Sets a variable of the process environment for the scope, then restores it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace trelisca
