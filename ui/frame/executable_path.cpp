/*
 * Finds the executable through the kernel's link, falls back on Qt if reading it fails, and cuts
 * the file name from the result.
 */
#include "ui/frame/executable_path.h"

#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QFile>

namespace trelisca {

QString ExecutablePath() {
    std::error_code failure;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (!failure) {
        return QFile::decodeName(path.c_str());
    }
    return QCoreApplication::applicationFilePath();
}

QString ExecutableFileName() {
    const QString path = ExecutablePath();
    // Without a '/' lastIndexOf gives -1, so the whole path is returned.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

}  // namespace trelisca
