// Shared set-up for the window's Qt tests: the application object is made
// the way start-up makes it (Fusion style, title, icon), error boxes are
// recorded instead of shown, and a modal window nobody expected is closed and
// fails the test instead of hanging it.
#pragma once

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "ui/frame/error_box.h"

namespace trelisca {

class ErrorBoxRecorder {
public:
    ErrorBoxRecorder()
        : previous_(SetErrorBoxPresenter([this](const QString& caption, const QString& text) {
              boxes.append(caption + QStringLiteral(" | ") + text);
          })) {}
    ~ErrorBoxRecorder() { SetErrorBoxPresenter(previous_); }
    ErrorBoxRecorder(const ErrorBoxRecorder&) = delete;
    ErrorBoxRecorder& operator=(const ErrorBoxRecorder&) = delete;

    QStringList boxes;  // "caption | text", one entry per box

private:
    ErrorBoxPresenter previous_;
};

class UnexpectedModalGuard {
public:
    UnexpectedModalGuard() {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = modal->windowTitle() + QStringLiteral(": ") + modal->objectName();
                modal->close();
            }
        });
        timer_.start();
    }

    QString seen;  // empty unless a modal window came up

private:
    QTimer timer_;
};

}  // namespace trelisca
