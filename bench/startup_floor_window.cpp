// The floor of the start-up race (bench/startup_race.py): the main window's
// widgets in plain Qt. The same scroll area holding the same labels, edit
// fields and buttons with the same texts, places and window size, taken from
// the window's own layout table, and nothing else: the toolkit's default font,
// style, palette and cursors, no translation, no bus check, no handlers.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "ui/window/form1_layout.h"

int main(int argc, char** argv) {
    using trelisca::ControlKind;
    QApplication application(argc, argv);
    QScrollArea window;
    window.setWindowTitle(QString::fromLatin1(trelisca::Form1Window.caption));
    auto* client = new QWidget;
    QRect extent;
    for (const trelisca::ControlData& data : trelisca::Form1Controls) {
        const QString text = QString::fromUtf8(data.text);
        QWidget* control = nullptr;
        switch (data.kind) {
        case ControlKind::Label: control = new QLabel(text, client); break;
        case ControlKind::Edit: control = new QLineEdit(text, client); break;
        case ControlKind::Button: control = new QPushButton(text, client); break;
        }
        control->setGeometry(data.left, data.top, data.width, data.height);
        extent |= control->geometry();
    }
    client->setFixedSize(extent.right() + 1, extent.bottom() + 1);
    window.setWidget(client);
    window.resize(trelisca::Form1Window.outerWidth, trelisca::Form1Window.outerHeight);
    window.show();
    return QApplication::exec();
}
