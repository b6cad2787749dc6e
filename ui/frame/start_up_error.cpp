/*
 * Reports a start-up failure in three steps: the caller's return address becomes an offset in its
 * module, the error being handled becomes an Exception, and both go into the text of a stop box.
 * If building that text throws, a plain line on standard error replaces the box.
 */
#include "ui/frame/start_up_error.h"

#include <dlfcn.h>

#include <cstdio>

#include "ui/frame/current_error.h"
#include "ui/frame/error_box.h"
#include "ui/frame/executable_path.h"

namespace trelisca {

namespace {

constexpr qsizetype MaximumModuleNameLength = 63;

std::uint32_t OffsetInModule(const void* address) {
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    Dl_info info{};
    // When dladdr finds no module the base is 0, and the low 32 bits of the address itself are
    // reported.
    const auto base = dladdr(address, &info) != 0 ? reinterpret_cast<std::uintptr_t>(info.dli_fbase) : 0;
    return static_cast<std::uint32_t>(value - base);
}

// Shows the box for `error` (no owner, application-modal, stop icon, one OK
// button, caption "Application Error") through the error box presenter.
void ShowApplicationError(const Exception& error, std::uint32_t codeAddress) noexcept {
    try {
        ShowStopBox(QStringLiteral("Application Error"),
                    ApplicationErrorText(error, ExecutableFileName(), codeAddress));
    } catch (...) {
        std::fprintf(stderr, "Application Error: %s\n", error.what());
    }
}

}  // namespace

QString ApplicationErrorText(const Exception& error, const QString& module, std::uint32_t codeAddress) {
    const QString message = QString::fromStdString(error.Message());
    const bool needsStop = !message.isEmpty() && !message.endsWith(u'.');
    // One arg call fills all the markers in a single pass, so a "%1" inside the message stays as
    // text. An offset of 0x1a2b is written "00001A2B".
    return QStringLiteral("Exception %1 in module %2 at %3.\n%4%5")
        .arg(QString::fromLatin1(error.KindName()), module.left(MaximumModuleNameLength),
             QStringLiteral("%1").arg(codeAddress, 8, 16, QChar(u'0')).toUpper(), message,
             needsStop ? QStringLiteral(".") : QString());
}

// Must not be inlined: the return address would then belong to the caller's own caller.
__attribute__((noinline)) void ReportStartUpError() noexcept {
    const std::uint32_t codeAddress = OffsetInModule(__builtin_return_address(0));
    VisitCurrentError([codeAddress](const Exception& error) { ShowApplicationError(error, codeAddress); });
}

}  // namespace trelisca
