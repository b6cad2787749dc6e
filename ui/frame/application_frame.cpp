#include "ui/frame/application_frame.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include <QApplication>

#include "ui/frame/application_object.h"
#include "ui/frame/close_while_modal.h"
#include "ui/frame/current_error.h"
#include "ui/frame/error_box.h"
#include "ui/frame/platform_window_loss.h"

namespace trelisca {

namespace {

struct OwnedForm {
    std::unique_ptr<QWidget> window;
    std::function<void()> forget;
};

// In order of creation; the first is the main window. Never destroyed: when
// the toolkit ends the process with exit() (its display gone), the windows
// must not be destroyed by a static destructor after the toolkit has gone.
std::vector<OwnedForm>& Forms() {
    static auto* forms = new std::vector<OwnedForm>;
    return *forms;
}
bool quitPending = false;

void CancelMouseCapture() noexcept {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
}

void DestroyForms() {
    std::vector<OwnedForm>& forms = Forms();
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

void ReportError(const Exception& error) noexcept {
    CancelMouseCapture();
    if (!dynamic_cast<const EAbort*>(&error)) {
        ShowErrorBox(error);
    }
}

void HandleActionError(QObject*) noexcept { VisitCurrentError(ReportError); }

QWidget* MainWindow() { return Forms().empty() ? nullptr : Forms().front().window.get(); }

void AdoptForm(std::unique_ptr<QWidget> window, std::function<void()> forget) {
    if (Forms().empty()) RefuseCloseWhileModal(*window);
    Forms().push_back({std::move(window), std::move(forget)});
}

void ShowMainWindow() {
    QWidget* window = MainWindow();
    if (!window) {
        return;
    }
    window->show();
    QuitWhenPlatformWindowIsLost(*window);
}

void RunMessageLoop() {
    if (!MainWindow()) {
        return;
    }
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
