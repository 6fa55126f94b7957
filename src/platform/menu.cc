/*
 * Keeps a menu's rows in order and tells one listener of their changes. Each entry holds a raw
 * pointer to its menu, set by addEntry() and cleared by the menu's destructor, through which
 * setTitle() reaches changed().
 */
#include "platform/menu.h"

#include <atomic>
#include <utility>

namespace quillbar::platform {
namespace {

std::uint32_t nextRowId() {
  // Id 0 is the root of a panel's menu layout, so rows start at 1.
  static std::atomic<std::uint32_t> lastId{0};
  // Entries and separators draw from the same counter; being atomic, it gives different threads
  // different numbers.
  return ++lastId;
}

}  // namespace

MenuEntry::MenuEntry(std::string title, Action action)
    : id_(nextRowId()), title_(std::move(title)), action_(std::move(action)) {}

void MenuEntry::setTitle(std::string title) {
  title_ = std::move(title);
  if (menu_ != nullptr) menu_->changed();
}

void MenuEntry::choose() const {
  if (action_) action_();
}

Menu::~Menu() {
  for (const MenuRow& row : rows_) {
    // Entries are shared and may outlive the menu; a pointer left here would make a later
    // setTitle() call into a destroyed menu.
    if (const auto* entry = std::get_if<std::shared_ptr<MenuEntry>>(&row)) (*entry)->menu_ = nullptr;
  }
}

void Menu::addEntry(std::shared_ptr<MenuEntry> entry) {
  // Checked before anything is modified. The same menu is refused too, so an entry cannot appear
  // in it twice.
  if (entry->menu_ != nullptr) {
    throw EntryInAnotherMenu("menu entry \"" + entry->title() + "\" is already in a menu");
  }
  entry->menu_ = this;
  rows_.emplace_back(std::move(entry));
  changed();
}

void Menu::addSeparator() {
  rows_.emplace_back(MenuSeparator{nextRowId()});
  changed();
}

void Menu::markDetailsEnd() {
  // A count stays valid as rows_ grows: marked at 3 rows with 2 added later, detailRows() still
  // gives the first 3. Another call moves the mark to the current end.
  detailsEnd_ = rows_.size();
  changed();
}

std::span<const MenuRow> Menu::detailRows() const {
  // The span points into rows_, so adding a row can invalidate it.
  return std::span<const MenuRow>(rows_).first(detailsEnd_.value_or(rows_.size()));
}

void Menu::setChangeListener(std::function<void()> listener) { changeListener_ = std::move(listener); }

void Menu::changed() const {
  if (changeListener_) changeListener_();
}

}  // namespace quillbar::platform
