#include "app/menu_rows.h"

#include <string>

#include "app/app_delegate.h"
#include "app/fixed_texts.h"

namespace quillbar {

void addClosingRows(platform::Menu& menu, const std::shared_ptr<AppDelegate>& delegate) {
  menu.addEntry(std::make_shared<platform::MenuEntry>(std::string(fixed_texts::kAuthorLine), nullptr));
  menu.addSeparator();
  // Weak, so that the menu the status item owns does not keep the delegate.
  std::weak_ptr<AppDelegate> target = delegate;
  auto quit = [target] {
    if (auto delegate = target.lock()) delegate->quit();
  };
  menu.addEntry(std::make_shared<platform::MenuEntry>(std::string(fixed_texts::kQuit), quit));
}

}  // namespace quillbar
