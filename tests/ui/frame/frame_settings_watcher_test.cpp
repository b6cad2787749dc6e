#include <atomic>
#include <fstream>
#include <thread>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/frame/frame_test_main.h"
#include "text/format_settings.h"
#include "ui/frame/format_settings_watcher.h"
#include "ui/window/main_form.h"

using namespace trelisca;

namespace {

std::filesystem::path DefaultLocale(const std::filesystem::path& root) { return root / "etc" / "default" / "locale"; }

void WriteFile(const std::filesystem::path& path, const char* locale) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "LANG=" << locale << "\n";
}

// Replaces the locale file the way system tools do: write aside, then rename.
void ConfigureLocale(const std::filesystem::path& root, const char* locale) {
    const std::filesystem::path directory = root / "etc" / "default";
    std::filesystem::create_directories(directory);
    WriteFile(directory / "locale.new", locale);
    std::filesystem::rename(directory / "locale.new", directory / "locale");
}

// Lets the watcher see what has happened so far, so that the next step of a
// change is a notification of its own.
void Settle() { QTest::qWait(300); }

// The ways a locale file comes to name a new locale, each after the watcher
// has started on a tree whose etc/default/locale names en_US.
void RenameOver(const std::filesystem::path& root, const char* locale) { ConfigureLocale(root, locale); }

// As an editor or a shell redirection does: the same file, truncated and written.
void WriteInPlace(const std::filesystem::path& root, const char* locale) { WriteFile(DefaultLocale(root), locale); }

// etc/locale.conf, which decides before etc/default/locale, appears empty and
// is written later.
void CreateLocaleConfThenWrite(const std::filesystem::path& root, const char* locale) {
    const std::filesystem::path conf = root / "etc" / "locale.conf";
    std::ofstream(conf, std::ios::binary).flush();
    Settle();
    WriteFile(conf, locale);
}

// A folder moved away and made again, then the file written into the new one.
void ReplaceFolder(const std::filesystem::path& root, const std::filesystem::path& folder, const char* locale) {
    std::filesystem::rename(root / folder, root / (folder.string() + ".old"));
    std::filesystem::create_directories(DefaultLocale(root).parent_path());
    Settle();
    WriteFile(DefaultLocale(root), locale);
}
void ReplaceDefaultFolder(const std::filesystem::path& root, const char* locale) {
    ReplaceFolder(root, "etc/default", locale);
}
void ReplaceEtcFolder(const std::filesystem::path& root, const char* locale) { ReplaceFolder(root, "etc", locale); }

using Change = void (*)(const std::filesystem::path& root, const char* locale);

}  // namespace

Q_DECLARE_METATYPE(Change)

class FrameSettingsWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { DecimalSeparator = '.'; }

    // A new separator applies from the next computation on; the result on
    // the screen keeps its text.
    void separatorChangeAppliesToNextResult() {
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

    // Every way of writing is seen, and afterwards the watches follow the new
    // files and folders: a write in place into what is there now is seen too.
    void everyWayOfWritingIsSeen_data() {
        QTest::addColumn<Change>("change");
        QTest::newRow("rename over") << Change{RenameOver};
        QTest::newRow("write in place") << Change{WriteInPlace};
        QTest::newRow("locale.conf created, then written") << Change{CreateLocaleConfThenWrite};
        QTest::newRow("etc/default moved away and made again") << Change{ReplaceDefaultFolder};
        QTest::newRow("etc moved away and made again") << Change{ReplaceEtcFolder};
    }
    void everyWayOfWritingIsSeen() {
        QFETCH(Change, change);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        const std::filesystem::path root = tree.path().toStdString();
        ConfigureLocale(root, "en_US.UTF-8");
        ReadFormatSettings(root);
        FormatSettingsWatcher watcher(root);

        change(root, "it_IT.UTF-8");
        QTRY_COMPARE_WITH_TIMEOUT(DecimalSeparator, ',', 5000);

        const bool confDecides = std::filesystem::exists(root / "etc" / "locale.conf");
        WriteFile(confDecides ? root / "etc" / "locale.conf" : DefaultLocale(root), "en_US.UTF-8");
        QTRY_COMPARE_WITH_TIMEOUT(DecimalSeparator, '.', 5000);
    }

    // A touch changes nothing in the text but is a change all the same: the
    // settings are read again.
    void touchIsSeen() {
        QTemporaryDir tree;
        const std::filesystem::path root = tree.path().toStdString();
        ConfigureLocale(root, "it_IT.UTF-8");
        FormatSettingsWatcher watcher(root);
        DecimalSeparator = '#';
        std::filesystem::last_write_time(DefaultLocale(root), std::filesystem::file_time_type::clock::now());
        QTRY_COMPARE_WITH_TIMEOUT(DecimalSeparator, ',', 5000);
    }

    // Reading the files and renewing the watches is no change of its own: a
    // quiet tree brings no more reads.
    void quietTreeBringsNoReads() {
        QTemporaryDir tree;
        const std::filesystem::path root = tree.path().toStdString();
        ConfigureLocale(root, "it_IT.UTF-8");
        FormatSettingsWatcher watcher(root);
        QSignalSpy reread(&watcher, &FormatSettingsWatcher::SettingsRead);
        WriteInPlace(root, "de_DE.UTF-8");
        QTRY_COMPARE_WITH_TIMEOUT(DecimalSeparator, ',', 5000);
        Settle();
        const qsizetype reads = reread.count();
        Settle();
        QCOMPARE(reread.count(), reads);
    }

    // A storm of changes is read a few times a second, not once a change,
    // and the last change still applies within a second.
    void stormOfChangesIsGathered() {
        QTemporaryDir tree;
        const std::filesystem::path root = tree.path().toStdString();
        ConfigureLocale(root, "en_US.UTF-8");
        FormatSettingsWatcher watcher(root);
        QSignalSpy reread(&watcher, &FormatSettingsWatcher::SettingsRead);
        std::atomic<bool> stop = false;
        std::atomic<int> changes = 0;
        std::thread storm([&] {
            while (!stop) {
                WriteInPlace(root, changes % 2 ? "it_IT.UTF-8" : "en_US.UTF-8");
                ++changes;
            }
        });
        QTest::qWait(1000);
        stop = true;
        storm.join();
        Settle();
        QVERIFY2(changes >= 100, "the storm was too weak to tell");
        QVERIFY2(reread.count() <= 1000 / FormatSettingsWatcher::GatherMilliseconds + 5,
                 qPrintable(QStringLiteral("%1 reads for %2 changes").arg(reread.count()).arg(changes)));
        DecimalSeparator = '#';
        WriteInPlace(root, "it_IT.UTF-8");
        QTRY_COMPARE_WITH_TIMEOUT(DecimalSeparator, ',', 1000);
    }

    // A tree without the configuration directories yet is no error: the
    // watcher sees them appear.
    void missingDirectoriesAreSkipped() {
        QTemporaryDir tree;
        const std::filesystem::path root = tree.path().toStdString();
        FormatSettingsWatcher empty(root);
        QCOMPARE(empty.WatchedDirectories().size(), 1);
        QVERIFY(empty.WatchedFiles().isEmpty());
        ConfigureLocale(root, "it_IT.UTF-8");
        QTRY_COMPARE_WITH_TIMEOUT(DecimalSeparator, ',', 5000);
        QCOMPARE(empty.WatchedDirectories().size(), 3);
        QCOMPARE(empty.WatchedFiles().size(), 1);
    }
};

TRELISCA_FRAME_TEST_MAIN(FrameSettingsWatcherTest)
#include "frame_settings_watcher_test.moc"
