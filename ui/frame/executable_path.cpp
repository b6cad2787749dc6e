#include "ui/frame/executable_path.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <QCoreApplication>
#include <QFile>

namespace trelisca {

namespace {

// The kernel appends this to the link's target once the file has been
// removed or replaced since the program started.
constexpr std::string_view DeletedSuffix = " (deleted)";

// True when `path` names the very file the process runs: a file may really
// be called "x (deleted)".
bool NamesRunningFile(const std::string& path) {
    struct stat named {};
    struct stat running {};
    return ::stat(path.c_str(), &named) == 0 && ::stat("/proc/self/exe", &running) == 0 &&
           named.st_dev == running.st_dev && named.st_ino == running.st_ino;
}

}  // namespace

QString ExecutablePath() {
    std::error_code failure;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", failure).string();
    if (failure) {
        return QCoreApplication::applicationFilePath();
    }
    if (path.ends_with(DeletedSuffix) && !NamesRunningFile(path)) {
        path.resize(path.size() - DeletedSuffix.size());
    }
    return QFile::decodeName(path.c_str());
}

QString ExecutableFileName() {
    const QString path = ExecutablePath();
    // Without a '/' lastIndexOf gives -1, so the whole path is returned.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

}  // namespace trelisca
