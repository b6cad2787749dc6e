/*
 * Holds the shared error objects as function-local statics: the first call builds each one, and
 * later calls return the same object.
 */
#include "ui/frame/current_error.h"

namespace trelisca {

const EOutOfMemory& OutOfMemoryError() noexcept {
    static const EOutOfMemory error;
    return error;
}

const Exception& UnknownError() noexcept {
    static const Exception error("Unknown error");
    return error;
}

void PrepareErrorKinds() noexcept {
    OutOfMemoryError();
    UnknownError();
}

}  // namespace trelisca
