// A build without a desktop window: progress and messages go to the console.
#include "platform/ui/window.h"

namespace mi {

std::unique_ptr<UserInterface> MakeWindowUi() { return nullptr; }

}  // namespace mi
