#pragma once

#include "util/KandeloError.h"
#include "util/Prompts.h"

#include <exception>
#include <utility>

// Every place where Qt calls into our code runs its body through this guard: an error ends the
// command at the failing step and is shown in the error box; Qt's event loop never sees it.
template <typename Body> void guarded(Prompts& prompts, Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& error) {
        prompts.errorBox(errorMessage(error));
    }
}
