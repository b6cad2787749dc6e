// The error kinds of the program. Every error carries one message text; the
// kind's name is what the start-up error box prints ("Exception EOverflow in
// module ...").
#pragma once

#include <exception>
#include <string>

namespace trelisca {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    virtual const char* KindName() const noexcept { return "Exception"; }

private:
    std::string message_;
};

#define TRELISCA_ERROR_KIND(Kind, DefaultMessage)                             \
    class Kind : public Exception {                                           \
    public:                                                                   \
        Kind() : Exception(DefaultMessage) {}                                 \
        explicit Kind(std::string message) : Exception(std::move(message)) {} \
        const char* KindName() const noexcept override { return #Kind; }      \
    }

// Input text that is not an integer; the message always comes from the parser.
TRELISCA_ERROR_KIND(EConvertError, "");
TRELISCA_ERROR_KIND(EOverflow, "Floating point overflow");
TRELISCA_ERROR_KIND(EZeroDivide, "Floating point division by zero");
TRELISCA_ERROR_KIND(EInvalidOp, "Invalid floating point operation");
TRELISCA_ERROR_KIND(EStackOverflow, "Stack overflow");
TRELISCA_ERROR_KIND(EOutOfMemory, "Out of memory");
// Silent error: it ends an action but is never shown.
TRELISCA_ERROR_KIND(EAbort, "");

#undef TRELISCA_ERROR_KIND

}  // namespace trelisca
