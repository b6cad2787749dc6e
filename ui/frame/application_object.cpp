#include "ui/frame/application_object.h"

#include <QLibraryInfo>
#include <QTranslator>

#include "ui/frame/application_frame.h"
#include "ui/frame/application_title.h"
#include "ui/frame/executable_path.h"
#include "ui/frame/main_icon.h"
#include "ui/frame/session_bus_check.h"
#include "ui/frame/text_dpi.h"

namespace trelisca {

namespace {

TApplication* liveApplication = nullptr;

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) { liveApplication = this; }

TApplication::~TApplication() { liveApplication = nullptr; }

TApplication* LiveApplication() { return liveApplication; }

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleActionError(receiver);
        return false;
    }
}

namespace {

// The interface is Italian whatever the user's locale, so the toolkit's own
// texts (the edit fields' context menu, the OK button) are too. Without the
// translation file they stay in English.
void InstallToolkitTranslation(QApplication& application) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace

namespace {

// The program takes no command-line options, so the toolkit sees only the
// program's name: its own options (-reverse, -title, -stylesheet, -platform
// and the rest) would otherwise change or stop the window. The display comes
// from the environment.
int toolkitArgumentCount = 1;
char fallbackProgramName[] = "trelisca";
char* toolkitArguments[] = {fallbackProgramName, nullptr};

}  // namespace

TApplication* CreateApplication(int argc, char** argv) {
    // The window scales itself from the screen's logical resolution (its
    // text-height rule); Qt's own device-pixel scaling would scale it a second
    // time and report 96 dpi on every screen.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (argc > 0 && argv[0] && argv[0][0] != '\0') {
        toolkitArguments[0] = argv[0];
    }
    auto* application = new TApplication(toolkitArgumentCount, toolkitArguments);
    StartToolkitBusThread();
    QApplication::setStyle(QStringLiteral("Fusion"));
    SizeApplicationFontForTextDpi();
    QCoreApplication::setApplicationName(DeriveApplicationTitle(ExecutablePath()));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopFileId));
    QApplication::setWindowIcon(MainIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    InstallToolkitTranslation(*application);
    return application;
}

}  // namespace trelisca
