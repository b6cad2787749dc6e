// The application object: the QApplication that owns the event loop, with
// the program's title, icon and style.
#pragma once

#include <QApplication>

namespace trelisca {

// The name of the installed desktop entry and icon.
inline constexpr char DesktopFileId[] = "org.trelisca.Trelisca";

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Last resort only: every handler already runs guarded, so an error
    // arriving here has crossed Qt frames; it is reported all the same.
    bool notify(QObject* receiver, QEvent* event) override;
};

// The application object from the end of its construction to the start of
// its destruction, else null. Unlike QCoreApplication::instance(), never a
// dangling pointer: a construction that fails part-way leaves that one naming
// freed memory.
TApplication* LiveApplication();

// Creates the application object: Fusion style, the title derived from the
// executable's file name as applicationName (never a display name, which Qt
// would append to every caption), the desktop entry, the icon and the
// toolkit's Italian texts. The program goes on running when its last window
// is hidden: only a quit request ends it. Of the command line only the
// program's name, argv[0], reaches the toolkit.
TApplication* CreateApplication(int argc, char** argv);

}  // namespace trelisca
