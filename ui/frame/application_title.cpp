/*
 * Derives the program's title from its executable's path and keeps it in one static string for
 * later readers; /usr/bin/MYTOOL.bin gives Mytool.
 */
#include "ui/frame/application_title.h"

namespace trelisca {

namespace {

constexpr qsizetype MaximumPathLength = 255;

QString& CurrentTitle() {
    static QString title;
    return title;
}

}  // namespace

QString TitleFromExecutablePath(const QString& path) {
    QString title = path.left(MaximumPathLength);
    // Without a slash lastIndexOf gives -1, so nothing is removed.
    title.remove(0, title.lastIndexOf(u'/') + 1);
    if (const qsizetype stop = title.indexOf(u'.'); stop >= 0) {
        title.truncate(stop);
    }
    // The first character keeps its case; it may be a surrogate pair.
    const qsizetype firstLength = !title.isEmpty() && title.front().isHighSurrogate() ? 2 : 1;
    if (title.size() > firstLength) {
        title = title.left(firstLength) + title.mid(firstLength).toLower();
    }
    return title;
}

// The returned reference stays valid, but its text changes with the next call, which overwrites
// the same string.
const QString& DeriveApplicationTitle(const QString& executablePath) {
    CurrentTitle() = TitleFromExecutablePath(executablePath);
    return CurrentTitle();
}

const QString& ApplicationTitle() { return CurrentTitle(); }

}  // namespace trelisca
