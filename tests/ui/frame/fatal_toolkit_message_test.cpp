// The toolkit's messages during start-up come from its helper threads too:
// the platform's warnings held back until ToolkitStarted() must all be passed
// on, whichever threads sent them at once.
#include "ui/frame/fatal_toolkit_message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QtGlobal>

namespace trelisca {
namespace {

std::atomic<int> passedOn{0};

void CountMessage(QtMsgType, const QMessageLogContext&, const QString&) { ++passedOn; }

TEST(FatalToolkitMessage, HoldsBackEveryPlatformWarningFromManyThreads) {
    constexpr int threads = 8;
    constexpr int messagesEach = 4000;
    qInstallMessageHandler(CountMessage);
    EndOnFatalToolkitMessage();
    std::vector<std::thread> senders;
    for (int thread = 0; thread < threads; ++thread) {
        senders.emplace_back([] {
            for (int message = 0; message < messagesEach; ++message) {
                QMessageLogger(nullptr, 0, nullptr, "qt.qpa.test").warning("held %d", message);
            }
        });
    }
    for (std::thread& sender : senders) sender.join();
    EXPECT_EQ(passedOn.load(), 0) << "passed on before the toolkit had started";
    ToolkitStarted();
    EXPECT_EQ(passedOn.load(), threads * messagesEach);
}

}  // namespace
}  // namespace trelisca
