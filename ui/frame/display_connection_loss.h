// The toolkit's report that its connection to the display has broken (the X
// server or the compositor ended, or another client cut the connection). The
// toolkit then ends the process itself, with exit(): the X library adds a
// report of its own on the way, and exit() would destroy what the toolkit
// has already lost.
#pragma once

#include <QString>

namespace trelisca {

// True when `message` is such a report.
bool IsDisplayConnectionLoss(const QString& message);

}  // namespace trelisca
