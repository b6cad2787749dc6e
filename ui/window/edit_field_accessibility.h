// How assistive technology sees an edit field: the toolkit's accessible line
// edit asks the plain field for positions under a point and character
// extents, from a scroll only the plain field's own drawing keeps; TEdit's
// own interface answers from what TEdit draws.
#pragma once

namespace trelisca {

// Installs, once for the process, the factory that gives every TEdit its
// accessible interface.
void InstallEditFieldAccessibility();

}  // namespace trelisca
