#include "ui/frame/format_settings_watcher.h"

#include <system_error>
#include <utility>

#include <QFile>

#include "text/format_settings.h"
#include "ui/frame/application_frame.h"

namespace trelisca {

FormatSettingsWatcher::FormatSettingsWatcher(std::filesystem::path root, QObject* parent)
    : QObject(parent), root_(std::move(root)) {
    RenewWatches();
    gather_.setSingleShot(true);
    gather_.setInterval(GatherMilliseconds);
    connect(&gather_, &QTimer::timeout, this, &FormatSettingsWatcher::Reread);
    // A directory tells of a file or folder that appears, disappears or is
    // renamed over; a file tells of a write in place or a touch.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FormatSettingsWatcher::ScheduleReread);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FormatSettingsWatcher::ScheduleReread);
}

void FormatSettingsWatcher::ScheduleReread() {
    // Not restarted by later changes: a storm that never pauses is still read
    // every GatherMilliseconds.
    if (!gather_.isActive()) {
        gather_.start();
    }
}

void FormatSettingsWatcher::RenewWatches() {
    // Every watch is dropped and set again: a watch follows the file or
    // folder it was set on, which may have been moved away or replaced since.
    const QStringList old = watcher_.files() + watcher_.directories();
    if (!old.isEmpty()) {
        watcher_.removePaths(old);
    }
    QStringList paths;
    for (const std::filesystem::path& path : FormatSettingsWatchPaths(root_)) {
        // What does not exist (yet) cannot be watched; its folder's watch
        // tells when it appears.
        std::error_code failure;
        if (std::filesystem::exists(path, failure)) {
            paths << QFile::decodeName(path.c_str());
        }
    }
    if (!paths.isEmpty()) {
        watcher_.addPaths(paths);
    }
}

void FormatSettingsWatcher::Reread() {
    RunGuarded(this, [this] {
        // Watches first, then the read: a change in between is then either
        // read or announced.
        RenewWatches();
        ReadFormatSettings(root_);
    });
    emit SettingsRead();
}

}  // namespace trelisca
