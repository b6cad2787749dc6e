// The real window given a paste of four million characters into Edit1 (a
// length the field takes when memory allows), for edit_field_test to run
// under an address-space limit. Prints one line per step, and every
// error box as "box|<text>" instead of showing it:
//   typed|<Edit1>|<Edit2 shown or hidden>|<Edit2>
//   pasted|<Edit1, or its length>|<Edit2 shown or hidden>
//   selected|<length of the selection>
//   computed|<Edit1>|<Edit2>
#include <cstdio>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "ui/frame/application_object.h"
#include "ui/frame/error_box.h"
#include "ui/window/main_form.h"

using namespace trelisca;

namespace {

constexpr qsizetype PasteLength = 4 * 1024 * 1024;

void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString Shown(const QWidget* widget) {
    return widget->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden");
}

QString Brief(const QString& text) {
    return text.size() <= 64 ? text : QStringLiteral("<%1 characters>").arg(text.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication* application = CreateApplication(argc, argv);
    SetErrorBoxPresenter([](const QString&, const QString& text) { Print(QStringLiteral("box|") + text); });
    auto* form = new TForm1;
    form->show();
    if (!QTest::qWaitForWindowActive(form)) return 2;

    QTest::keyClicks(form->Edit1, QStringLiteral("12"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    Print(QStringLiteral("typed|%1|%2|%3").arg(form->Edit1->text(), Shown(form->Edit2), form->Edit2->text()));

    QString clip(PasteLength - 1, u'0');
    clip.append(u'5');
    QGuiApplication::clipboard()->setText(clip);
    clip.clear();
    form->Edit1->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
    Print(QStringLiteral("pasted|%1|%2").arg(Brief(form->Edit1->text()), Shown(form->Edit2)));

    QTest::keyClick(form->Edit1, Qt::Key_A, Qt::ControlModifier);
    Print(QStringLiteral("selected|%1").arg(form->Edit1->selectedText().size()));

    QTest::keyClicks(form->Edit1, QStringLiteral("5"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    Print(QStringLiteral("computed|%1|%2").arg(Brief(form->Edit1->text()), form->Edit2->text()));

    delete form;
    delete application;
    return 0;
}
