#include "ui/format_settings_watcher.h"

#include <system_error>
#include <utility>

#include <QFile>

#include "text/format_settings.h"
#include "ui/application_frame.h"

namespace trelisca {

FormatSettingsWatcher::FormatSettingsWatcher(std::filesystem::path root, QObject* parent)
    : QObject(parent), root_(std::move(root)) {
    WatchPaths();
    // Directories, not files: the locale files are replaced by rename.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FormatSettingsWatcher::Reread);
}

void FormatSettingsWatcher::WatchPaths() {
    QStringList paths;
    for (const std::filesystem::path& path : FormatSettingsWatchPaths(root_)) {
        const QString name = QFile::decodeName(path.c_str());
        // A directory that does not exist (yet) cannot be watched.
        std::error_code failure;
        if (!watcher_.directories().contains(name) && std::filesystem::is_directory(path, failure)) {
            paths << name;
        }
    }
    if (!paths.isEmpty()) {
        watcher_.addPaths(paths);
    }
}

void FormatSettingsWatcher::Reread() {
    RunGuarded(this, [this] {
        ReadFormatSettings(root_);
        // A watched directory that was replaced drops out of the watch.
        WatchPaths();
    });
    emit SettingsRead();
}

}  // namespace trelisca
