#pragma once

#include <memory>

#include "platform/menu.h"

namespace quillbar {

class AppDelegate;

// The author line, a separator and Quit: the end of every menu. Both
// entries are made anew each time.
void addClosingRows(platform::Menu& menu, const std::shared_ptr<AppDelegate>& delegate);

}  // namespace quillbar
