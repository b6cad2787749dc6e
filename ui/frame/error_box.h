// The error box: a modal box with the stop icon and one OK button. Every box
// goes through one replaceable presenter, so tests can see what would be shown
// without running a modal loop.
#pragma once

#include <functional>

#include <QString>

#include "core/errors.h"

namespace trelisca {

// Shows a box with `caption` and `text` and returns when it is closed.
using ErrorBoxPresenter = std::function<void(const QString& caption, const QString& text)>;

// Installs `presenter` (an empty one restores the real box) and returns the
// one it replaces.
ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter);

// Shows `error` captioned with ApplicationTitle(): its message and a full
// stop, always appended. Never throws: if the box cannot be shown, the text
// goes to the standard error stream instead.
void ShowErrorBox(const Exception& error) noexcept;

// Shows a stop box through the current presenter, by default the real box:
// application-modal, so no click or key reaches another window while it is
// up; the window that was active before is activated again after. Never throws.
void ShowStopBox(const QString& caption, const QString& text) noexcept;

}  // namespace trelisca
