// The "Application Error" box for an error that escapes the start-up steps,
// before the event loop runs.
#pragma once

#include <cstdint>

#include <QString>

#include "core/errors.h"

namespace trelisca {

// "Exception <kind> in module <module> at <address>.\n<message>", with a full
// stop after the message only if it is not empty and does not already end
// with one. `module` is cut to 63 characters; the address is written as
// eight upper-case hexadecimal digits.
QString ApplicationErrorText(const Exception& error, const QString& module, std::uint32_t codeAddress);

// Shows the "Application Error" box (no owner, application-modal, stop icon,
// one OK button) for the error being handled (call it only inside a catch
// block). Its code address is that of the start-up code calling this
// function, counted from the load address of the module holding that code, so
// it is the same on every run of one build.
void ReportStartUpError() noexcept;

}  // namespace trelisca
