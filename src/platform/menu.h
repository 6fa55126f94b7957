#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace quillbar::platform {

class Menu;

// One row of a menu: a title, and an action that runs when the row is chosen.
// An entry belongs to at most one menu at a time.
class MenuEntry {
 public:
  using Action = std::function<void()>;

  MenuEntry(std::string title, Action action);
  MenuEntry(const MenuEntry&) = delete;
  MenuEntry& operator=(const MenuEntry&) = delete;

  // Unique for the life of the process. The panel numbers the rows it shows
  // by their places, not by this: a menu rebuilt with new entries keeps the
  // numbers a host holds.
  std::uint32_t id() const { return id_; }
  const std::string& title() const { return title_; }
  // Tells the menu that holds the entry, if any, so that a panel showing it
  // learns of the change.
  void setTitle(std::string title);
  bool hasAction() const { return static_cast<bool>(action_); }
  // Runs the action; an entry without one does nothing.
  void choose() const;
  const Menu* menu() const { return menu_; }

 private:
  friend class Menu;

  std::uint32_t id_;
  std::string title_;
  Action action_;
  Menu* menu_ = nullptr;
};

struct MenuSeparator {
  std::uint32_t id;
  bool operator==(const MenuSeparator&) const = default;
};

using MenuRow = std::variant<std::shared_ptr<MenuEntry>, MenuSeparator>;

// Thrown when an entry is added to a menu while another menu still holds it.
class EntryInAnotherMenu : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// An ordered list of entries and separators, shown in the order added.
class Menu {
 public:
  Menu() = default;
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  // Lets its entries go, so that they can join another menu.
  ~Menu();

  void addEntry(std::shared_ptr<MenuEntry> entry);
  void addSeparator();
  // Rows added after this are the menu's own (who made the program, its
  // commands), not details of what the item shows: a text bar, which has no
  // menu to click, shows only the details.
  void markDetailsEnd();
  const std::vector<MenuRow>& rows() const { return rows_; }
  // The rows before the mark; all of them in a menu never marked.
  std::span<const MenuRow> detailRows() const;

  // Called after every change of the rows or of an entry's title; the status
  // item that shows the menu sets it.
  void setChangeListener(std::function<void()> listener);

 private:
  friend class MenuEntry;
  void changed() const;

  std::vector<MenuRow> rows_;
  std::optional<std::size_t> detailsEnd_;
  std::function<void()> changeListener_;
};

}  // namespace quillbar::platform
