#include "ui/frame/error_box.h"

#include <cstdio>
#include <utility>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "ui/frame/application_frame.h"
#include "ui/frame/application_object.h"
#include "ui/frame/application_title.h"
#include "ui/frame/stop_box.h"

namespace trelisca {

namespace {

ErrorBoxPresenter& CurrentPresenter() {
    static ErrorBoxPresenter presenter;
    return presenter;
}

// Last way out when even the box fails (no memory, no display): one line,
// the text's line breaks written as spaces.
void WriteToStandardError(const QString& caption, const QString& text) noexcept {
    try {
        const QString line = caption + QStringLiteral(": ") + QString(text).replace(u'\n', u' ');
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    } catch (...) {
        std::fputs("error box could not be shown\n", stderr);
    }
}

// The box's text for `error`: its message and a full stop, always appended.
QString ErrorBoxText(const Exception& error) { return QString::fromStdString(error.Message()) + u'.'; }

// The box belongs to the main window while that is on the screen: transient
// for it on X11, its child on Wayland, so the two are raised and minimised
// together. A box at start-up, before the main window shows, has no owner.
void BelongToMainWindow(QWidget& box) {
    QWidget* main = MainWindow();
    if (!main || !main->isVisible() || !main->windowHandle()) return;
    box.winId();
    box.windowHandle()->setTransientParent(main->windowHandle());
}

// The real box: application-modal, so no click or key reaches another window
// while it is up; the window that was active before is activated again after.
void PresentStopBox(const QString& caption, const QString& text) {
    if (!LiveApplication()) {
        WriteToStandardError(caption, text);
        return;
    }
    const QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    // A message echoes the user's input: the box shows it as plain text.
    TStopBox box(caption, text);
    BelongToMainWindow(box);
    box.exec();
    if (previouslyActive) {
        previouslyActive->activateWindow();
    }
}

}  // namespace

ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter) {
    return std::exchange(CurrentPresenter(), std::move(presenter));
}

void ShowErrorBox(const Exception& error) noexcept {
    try {
        ShowStopBox(ApplicationTitle(), ErrorBoxText(error));
    } catch (...) {
        std::fprintf(stderr, "%s.\n", error.what());
    }
}

void ShowStopBox(const QString& caption, const QString& text) noexcept {
    try {
        if (const ErrorBoxPresenter& presenter = CurrentPresenter()) {
            presenter(caption, text);
        } else {
            PresentStopBox(caption, text);
        }
    } catch (...) {
        WriteToStandardError(caption, text);
    }
}

}  // namespace trelisca
