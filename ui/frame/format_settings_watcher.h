// Re-reads the format settings whenever the system's locale configuration
// changes, so that the next result uses the new decimal separator.
#pragma once

#include <filesystem>

#include <QFileSystemWatcher>
#include <QObject>

namespace trelisca {

class FormatSettingsWatcher : public QObject {
    Q_OBJECT
public:
    // Watches the locale configuration under `root` ("/" for the system's own).
    explicit FormatSettingsWatcher(std::filesystem::path root = "/", QObject* parent = nullptr);

    QStringList WatchedDirectories() const { return watcher_.directories(); }
    QStringList WatchedFiles() const { return watcher_.files(); }

signals:
    // Emitted after each re-read.
    void SettingsRead();

private:
    void RenewWatches();
    void Reread();

    std::filesystem::path root_;
    QFileSystemWatcher watcher_;
};

}  // namespace trelisca
