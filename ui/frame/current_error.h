// Turns the error being handled, whatever was thrown, into one of the
// program's error kinds, so that the error box and the start-up report deal
// with Exception alone.
#pragma once

#include <exception>
#include <new>
#include <optional>

#include "core/errors.h"

namespace trelisca {

// The one EOutOfMemory object, made at start-up, so that reporting an
// exhausted memory needs no memory.
const EOutOfMemory& OutOfMemoryError() noexcept;

// Stands for a thrown object that is not a std::exception.
const Exception& UnknownError() noexcept;

// Makes the objects above; start-up calls it before anything can fail.
void PrepareErrorKinds() noexcept;

// Calls visit(const Exception&) with the error being handled: an Exception as
// it is, std::bad_alloc as OutOfMemoryError(), any other std::exception as an
// Exception with its what(), anything else as UnknownError(). Does nothing
// when no error is being handled. `visit` must not throw.
template <typename Visit>
void VisitCurrentError(Visit&& visit) noexcept {
    if (!std::current_exception()) {
        return;
    }
    try {
        throw;
    } catch (const Exception& error) {
        visit(error);
    } catch (const std::bad_alloc&) {
        visit(OutOfMemoryError());
    } catch (const std::exception& error) {
        // Copying the message may itself run out of memory.
        std::optional<Exception> wrapped;
        try {
            wrapped.emplace(error.what());
        } catch (...) {
        }
        if (wrapped) {
            visit(*wrapped);
        } else {
            visit(OutOfMemoryError());
        }
    } catch (...) {
        visit(UnknownError());
    }
}

}  // namespace trelisca
