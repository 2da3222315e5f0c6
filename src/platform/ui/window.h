// The progress window and message boxes on a desktop, when there is one.
#pragma once

#include <memory>

#include "platform/user_interface.h"

namespace mi {

// The window of this platform's desktop, shown centred with the heading "Copying files"; or
// nothing when no display can be reached (the caller then writes to the console).
std::unique_ptr<UserInterface> MakeWindowUi();

}  // namespace mi
