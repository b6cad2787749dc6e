// Where the running program's executable lies.
#pragma once

#include <QString>

namespace trelisca {

// The executable's full path as the kernel reports it (/proc/self/exe),
// without the " (deleted)" the kernel adds once the file has been removed or
// replaced; Qt's idea of it where that cannot be read.
QString ExecutablePath();

// What follows the last '/' of ExecutablePath(), extension and case kept.
QString ExecutableFileName();

}  // namespace trelisca
