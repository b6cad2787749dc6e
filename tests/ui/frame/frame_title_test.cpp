#include <QTest>

#include "tests/ui/frame/frame_test_main.h"
#include "ui/frame/application_title.h"

using namespace trelisca;

class FrameTitleTest : public QObject {
    Q_OBJECT
private slots:
    void derivesTitleFromExecutablePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // clang-format off
        QTest::newRow("upper case with extension") << "/opt/LOOPS.EXE" << "Loops";
        QTest::newRow("lower case with extension") << "/opt/loops.exe" << "loops";
        QTest::newRow("cut at the first full stop") << "/opt/A.B.C.EXE" << "A";
        QTest::newRow("no extension") << "/usr/bin/LOOPS" << "Loops";
        QTest::newRow("this program") << "/usr/local/bin/trelisca" << "trelisca";
        QTest::newRow("full stops in directories") << "/home/a.b/Bin.d/Loops" << "Loops";
        QTest::newRow("no directory") << "LOOPS.EXE" << "Loops";
        QTest::newRow("file name starting with a full stop") << "/tmp/.Hidden" << "";
        QTest::newRow("mixed case after the first") << "/x/tReLiScA" << "trelisca";
        QTest::newRow("non-ASCII letters") << QString::fromUtf8("/x/ÉCOLE.EXE") << QString::fromUtf8("École");
        // clang-format on
        // Only the path's first 255 characters count, so a long name is cut.
        // clang-format off
        QTest::newRow("path over 255 characters")
            // clang-format on
            << QString(u'/') + QString(250, u'd') + QStringLiteral("/LOOPS.EXE") << "Loo";
    }
    void derivesTitleFromExecutablePath() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(TitleFromExecutablePath(path), title);
    }

    // The application object carries the title as its name and sets no
    // display name, which Qt would append to every caption.
    void applicationObjectCarriesTitle() {
        QCOMPARE(ApplicationTitle(), QStringLiteral("frame_title_test"));
        QCOMPARE(QCoreApplication::applicationName(), ApplicationTitle());
        QCOMPARE(QGuiApplication::applicationDisplayName(), ApplicationTitle());
    }
};

TRELISCA_FRAME_TEST_MAIN(FrameTitleTest)
#include "frame_title_test.moc"
