// Re-reads the format settings whenever the system's locale configuration
// changes, so that the next result uses the new decimal separator.
#pragma once

#include <filesystem>

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace trelisca {

// Changes that come close together are read once: the first change starts
// a short wait, and one re-read after it takes in all that came meanwhile, so
// that a storm of changes costs a few reads a second, and a new separator
// applies within a second all the same.
class FormatSettingsWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int GatherMilliseconds = 100;

    // Watches the locale configuration under `root` ("/" for the system's own).
    explicit FormatSettingsWatcher(std::filesystem::path root = "/", QObject* parent = nullptr);

    QStringList WatchedDirectories() const { return watcher_.directories(); }
    QStringList WatchedFiles() const { return watcher_.files(); }

signals:
    // Emitted after each re-read.
    void SettingsRead();

private:
    void RenewWatches();
    void ScheduleReread();
    void Reread();

    std::filesystem::path root_;
    QFileSystemWatcher watcher_;
    QTimer gather_;
};

}  // namespace trelisca
