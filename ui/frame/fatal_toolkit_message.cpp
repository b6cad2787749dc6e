#include "ui/frame/fatal_toolkit_message.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "ui/frame/executable_path.h"

namespace trelisca {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::string programName;
// The toolkit calls the handler from any of its threads, at once: the held
// messages and whether they are still held are read and changed under the
// lock.
std::mutex heldLock;
bool starting = false;
std::vector<HeldMessage> heldMessages;

bool IsPlatformCategory(const char* category) { return category && std::string_view(category).starts_with("qt.qpa"); }

std::string FirstLine(const QString& text) { return text.section(u'\n', 0, 0).trimmed().toLocal8Bit().toStdString(); }

[[noreturn]] void EndWithReason(const QString& fatalMessage) {
    std::string reason;
    {
        // Held for good: the process ends without letting another go.
        heldLock.lock();
        for (const HeldMessage& held : heldMessages) {
            if (held.type == QtWarningMsg || held.type == QtCriticalMsg) {
                reason = FirstLine(held.text);
                break;
            }
        }
    }
    if (reason.empty()) reason = FirstLine(fatalMessage);
    const std::string line = programName + ": " + reason + "\n";
    std::fflush(nullptr);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    // Not exit(): this runs inside the toolkit, half built, whose destructors
    // must not run now.
    _exit(1);
}

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        EndWithReason(message);
    }
    if (IsPlatformCategory(context.category)) {
        const std::lock_guard hold(heldLock);
        if (starting) {
            heldMessages.push_back({type, context.category, message});
            return;
        }
    }
    previousHandler(type, context, message);
}

}  // namespace

void EndOnFatalToolkitMessage() {
    programName = ExecutableFileName().toLocal8Bit().toStdString();
    starting = true;
    previousHandler = qInstallMessageHandler(HandleMessage);
}

void ToolkitStarted() {
    std::vector<HeldMessage> passOn;
    {
        const std::lock_guard hold(heldLock);
        starting = false;
        passOn = std::exchange(heldMessages, {});
    }
    for (const HeldMessage& held : passOn) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
        previousHandler(held.type, context, held.text);
    }
}

}  // namespace trelisca
