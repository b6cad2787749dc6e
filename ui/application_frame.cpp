#include "ui/application_frame.h"

#include <cstdlib>
#include <utility>

#include <QApplication>

#include "ui/current_error.h"
#include "ui/error_box.h"
#include "ui/platform_window_loss.h"

namespace trelisca {

namespace {

struct MainWindowRecord {
    QWidget* window = nullptr;
    void* memory = nullptr;
};

MainWindowRecord mainWindow;
bool quitPending = false;

void CancelMouseCapture() noexcept {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
}

void DestroyMainWindow() {
    const MainWindowRecord record = std::exchange(mainWindow, {});
    if (static_cast<void*>(Form1) == record.memory) {
        Form1 = nullptr;
    }
    if (record.window) {
        // Made by placement into storage of its own, so released in two steps.
        record.window->~QWidget();
        ::operator delete(record.memory);
    }
}

// A main window whose platform window another client destroys can never be
// seen again: the program ends as a close of the window would end it.
void QuitWhenPlatformWindowIsLost(QWidget& window) {
    auto* loss = new PlatformWindowLoss(window, QCoreApplication::instance());
    QObject::connect(loss, &PlatformWindowLoss::Lost, [] { RequestQuit(); });
}

}  // namespace

void RequestQuit() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || quitPending) {
        return;
    }
    quitPending = true;
    // exit() rather than quit(): quit() would first ask the windows to close,
    // and the main window turns a close into a quit request.
    QMetaObject::invokeMethod(
        application,
        [] {
            quitPending = false;
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

void HandleActionError(QObject*) noexcept {
    CancelMouseCapture();
    VisitCurrentError([](const Exception& error) {
        if (!dynamic_cast<const EAbort*>(&error)) {
            ShowErrorBox(error);
        }
    });
}

QWidget* MainWindow() { return mainWindow.window; }

void AdoptMainWindow(QWidget* window, void* memory) {
    if (!mainWindow.window) {
        mainWindow = {window, memory};
    }
}

void RunMessageLoop() {
    QWidget* window = MainWindow();
    if (!window) {
        return;
    }
    window->show();
    QuitWhenPlatformWindowIsLost(*window);
    QApplication::exec();
}

void ExitProgram(int code) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            window->hide();
        }
    }
    DestroyMainWindow();
    delete QCoreApplication::instance();
    std::exit(code);
}

}  // namespace trelisca
