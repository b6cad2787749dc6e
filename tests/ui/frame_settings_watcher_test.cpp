#include <fstream>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/frame_test_main.h"
#include "text/format_settings.h"
#include "ui/format_settings_watcher.h"
#include "ui/main_form.h"

using namespace trelisca;

namespace {

// Replaces the locale file the way system tools do: write aside, then rename.
void ConfigureLocale(const std::filesystem::path& root, const char* locale) {
    const std::filesystem::path directory = root / "etc" / "default";
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "locale.new") << "LANG=" << locale << "\n";
    std::filesystem::rename(directory / "locale.new", directory / "locale");
}

}  // namespace

class FrameSettingsWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { DecimalSeparator = '.'; }

    // A new separator applies from the next computation on; the result on
    // the screen keeps its text.
    void SeparatorChangeAppliesToNextResult() {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        const std::filesystem::path root = tree.path().toStdString();
        ConfigureLocale(root, "en_US.UTF-8");
        ReadFormatSettings(root);
        FormatSettingsWatcher watcher(root);
        QSignalSpy reread(&watcher, &FormatSettingsWatcher::SettingsRead);

        TForm1 form;
        form.show();
        form.Edit1->setText(QStringLiteral("1000"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.Edit2->text(), QStringLiteral("4.436"));

        ConfigureLocale(root, "it_IT.UTF-8");
        QVERIFY(reread.wait(5000));
        QCOMPARE(DecimalSeparator, ',');
        QCOMPARE(form.Edit2->text(), QStringLiteral("4.436"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.Edit2->text(), QStringLiteral("4,436"));

        // The watch survives the first replacement.
        ConfigureLocale(root, "en_US.UTF-8");
        QTRY_COMPARE_WITH_TIMEOUT(DecimalSeparator, '.', 5000);
    }

    // A tree without the configuration directories yet is no error; once
    // they exist, start-up's next watcher finds them.
    void MissingDirectoriesAreSkipped() {
        QTemporaryDir tree;
        const std::filesystem::path root = tree.path().toStdString();
        FormatSettingsWatcher empty(root);
        QVERIFY(empty.WatchedDirectories().isEmpty());
        ConfigureLocale(root, "it_IT.UTF-8");
        FormatSettingsWatcher full(root);
        QCOMPARE(full.WatchedDirectories().size(), 2);
    }
};

TRELISCA_FRAME_TEST_MAIN(FrameSettingsWatcherTest)
#include "frame_settings_watcher_test.moc"
