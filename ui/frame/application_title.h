// The application title: derived once from the executable's file name, shown
// in the taskbar entry and as the caption of every error box.
#pragma once

#include <QString>

namespace trelisca {

// The title for an executable at `path`: the path's first 255 characters, the
// part after the last '/', cut at its first '.', with every character after
// the first in lower case ("/opt/LOOPS.EXE" gives "Loops", "A.B.C" gives "A").
// There is no separate OEM character set here, so no conversion precedes it.
QString TitleFromExecutablePath(const QString& path);

// Derives the title from `executablePath` and keeps it as the current one.
const QString& DeriveApplicationTitle(const QString& executablePath);

// The current title; empty until DeriveApplicationTitle has run.
const QString& ApplicationTitle();

}  // namespace trelisca
