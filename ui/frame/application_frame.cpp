#include "ui/frame/application_frame.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include <QApplication>

#include "ui/frame/application_object.h"
#include "ui/frame/current_error.h"
#include "ui/frame/error_box.h"
#include "ui/frame/platform_window_loss.h"

namespace trelisca {

namespace {

struct OwnedForm {
    std::unique_ptr<QWidget> window;
    std::function<void()> forget;
};

// In order of creation; the first is the main window.
std::vector<OwnedForm> forms;
bool quitPending = false;

void CancelMouseCapture() noexcept {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
}

void DestroyForms() {
    while (!forms.empty()) {
        OwnedForm form = std::move(forms.back());
        forms.pop_back();
        form.forget();
        form.window.reset();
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

QWidget* MainWindow() { return forms.empty() ? nullptr : forms.front().window.get(); }

void AdoptForm(std::unique_ptr<QWidget> window, std::function<void()> forget) {
    forms.push_back({std::move(window), std::move(forget)});
}

void RunMessageLoop() {
    QWidget* window = MainWindow();
    if (!window) {
        return;
    }
    window->show();
    QuitWhenPlatformWindowIsLost(*window);
    for (;;) {
        try {
            QApplication::exec();
            return;
        } catch (...) {
            // Raised by the toolkit between two events, outside notify (most
            // often memory running out): reported as an action's error would
            // be, and the loop goes on.
            HandleActionError(nullptr);
        }
    }
}

void ExitProgram(int code) {
    // The live application only: after a failed construction instance()
    // names freed memory.
    if (TApplication* application = LiveApplication()) {
        try {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                window->hide();
            }
        } catch (...) {
            // No memory for the list: the windows go with the forms below.
        }
        DestroyForms();
        delete application;
    } else {
        DestroyForms();
    }
    std::exit(code);
}

}  // namespace trelisca
