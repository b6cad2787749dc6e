#include <QApplication>

#include "ui/main_form.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    trelisca::TForm1 form;
    form.show();
    return application.exec();
}
