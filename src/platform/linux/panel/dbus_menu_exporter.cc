#include "platform/linux/panel/dbus_menu_exporter.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "platform/linux/panel/com.canonical.dbusmenu.interface_info.h"
#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/replies_written.h"
#include "platform/linux/problem_report.h"

namespace quillbar::platform::linux_desktop {
namespace {

namespace names = dbus_names::dbusmenu;
constexpr std::uint32_t kDbusmenuVersion = 3;

// How many ids a reply lists as unknown at most: clients only log them, and
// a caller that sends a million must not get a million back.
constexpr std::size_t kMaxIdErrors = 32;

// The ids of an "ai" in place, without a copy: a caller may send millions.
std::span<const std::int32_t> idList(GVariant* ids) {
  gsize count = 0;
  const auto* first = static_cast<const std::int32_t*>(g_variant_get_fixed_array(ids, &count, sizeof(std::int32_t)));
  return {first, count};
}

// Adds an id to those told back, once each and up to kMaxIdErrors.
void addIdError(std::vector<std::int32_t>& idErrors, std::int32_t id) {
  if (idErrors.size() >= kMaxIdErrors || std::find(idErrors.begin(), idErrors.end(), id) != idErrors.end()) return;
  idErrors.push_back(id);
}

GVariant* idArray(const std::vector<std::int32_t>& ids) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids.data(), ids.size(), sizeof(std::int32_t));
}

void returnUnknownId(GDBusMethodInvocation* invocation, std::int32_t id) {
  g_dbus_method_invocation_return_dbus_error(invocation, dbus_names::freedesktop::kErrorInvalidArgs,
                                             ("no menu item has id " + std::to_string(id)).c_str());
}

VariantPointer menuOwnProperties(const std::string& iconThemePath) {
  const gchar* paths[] = {iconThemePath.c_str(), nullptr};
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", names::kPropertyVersion, g_variant_new_uint32(kDbusmenuVersion));
  g_variant_builder_add(&builder, "{sv}", names::kPropertyTextDirection, g_variant_new_string("ltr"));
  g_variant_builder_add(&builder, "{sv}", names::kPropertyStatus, g_variant_new_string("normal"));
  g_variant_builder_add(&builder, "{sv}", names::kPropertyIconThemePath,
                        g_variant_new_strv(paths, iconThemePath.empty() ? 0 : 1));
  return adoptVariant(g_variant_builder_end(&builder));
}

std::shared_ptr<MenuEntry> entryOf(const MenuRow& row) {
  const auto* entry = std::get_if<std::shared_ptr<MenuEntry>>(&row);
  return entry != nullptr ? *entry : nullptr;
}

}  // namespace

DbusMenuExporter::DbusMenuExporter(GDBusConnection* connection, std::string iconThemePath)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))), iconThemePath_(std::move(iconThemePath)) {
  properties_ = menuOwnProperties(iconThemePath_);
  // No get_property: GDBus then hands Properties' Get and GetAll to
  // onMethodCall, which answers them from one cached value.
  static const GDBusInterfaceVTable kVtable{onMethodCall, nullptr, nullptr, {}};
  Result<ExportedObject> exported =
      ExportedObject::create(connection, names::kObjectPath, com_canonical_dbusmenu_interface, &kVtable, this);
  if (exported) {
    exported_.emplace(std::move(exported.value()));
  } else {
    reportProblem("cannot export the menu: " + exported.failure().reason);
  }
}

DbusMenuExporter::~DbusMenuExporter() {
  exported_.reset();
  g_cancellable_cancel(flushCancellable_.get());
  if (menu_) menu_->setChangeListener(nullptr);
}

void DbusMenuExporter::setMenu(std::shared_ptr<Menu> menu) {
  if (menu_) menu_->setChangeListener(nullptr);
  menu_ = std::move(menu);
  if (menu_) menu_->setChangeListener([this] { menuChanged(); });
  menuChanged();
}

void DbusMenuExporter::menuChanged() {
  // The model rebuilds its menu in several steps in one turn (an empty menu,
  // new titles, the new menu); hosts hear only of where it ends.
  if (!announceIdle_) announceIdle_ = attachSource(g_idle_source_new(), context_.get(), onAnnounceIdle, this);
}

gboolean DbusMenuExporter::onAnnounceIdle(gpointer exporter) {
  static_cast<DbusMenuExporter*>(exporter)->announceChanges();
  return G_SOURCE_REMOVE;
}

bool DbusMenuExporter::announceChanges() {
  announceIdle_.reset();
  static const std::vector<MenuRow> kNoRows;
  const std::vector<MenuRow>& rows = menu_ ? menu_->rows() : kNoRows;
  std::vector<MenuItem> items = menuItemsForRows(shownItems_, rows, nextItemId_);
  VariantPointer changedProperties = itemsPropertiesUpdatedArguments(shownItems_, items);
  const bool layoutChanged = !sameLayout(shownItems_, items);
  shownItems_ = std::move(items);
  shownEntries_.clear();
  for (const MenuRow& row : rows) shownEntries_.push_back(entryOf(row));
  // Hosts that keep items by id learn of new titles from this signal.
  if (changedProperties) emitSignal(names::kSignalItemsPropertiesUpdated, changedProperties.get());
  if (layoutChanged) {
    ++revision_;
    emitSignal(names::kSignalLayoutUpdated, g_variant_new("(ui)", revision_, kRootMenuItemId));
  }
  return changedProperties || layoutChanged;
}

bool DbusMenuExporter::announcePending() { return announceIdle_ && announceChanges(); }

void DbusMenuExporter::emitSignal(const char* name, GVariant* arguments) {
  g_dbus_connection_emit_signal(connection_.get(), nullptr, names::kObjectPath, names::kInterface, name, arguments,
                                nullptr);
}

bool DbusMenuExporter::isShown(std::int32_t id) const { return findMenuItem(shownItems_, id) != nullptr; }

void DbusMenuExporter::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interfaceName,
                                    const gchar* methodName, GVariant* parameters, GDBusMethodInvocation* invocation,
                                    gpointer exporter) {
  static_cast<DbusMenuExporter*>(exporter)->answer(interfaceName, methodName, parameters, invocation);
}

void DbusMenuExporter::answer(const gchar* interfaceName, const gchar* methodName, GVariant* parameters,
                              GDBusMethodInvocation* invocation) {
  if (std::string_view(interfaceName) == dbus_names::freedesktop::kPropertiesInterface) {
    return answerPropertyCall(methodName, parameters, invocation);
  }
  auto handler = methodHandlers().find(methodName);
  if (handler == methodHandlers().end()) {
    g_dbus_method_invocation_return_dbus_error(invocation, dbus_names::freedesktop::kErrorUnknownMethod, methodName);
    return;
  }
  (this->*(handler->second))(parameters, invocation);
}

void DbusMenuExporter::answerPropertyCall(const gchar* methodName, GVariant* parameters,
                                          GDBusMethodInvocation* invocation) {
  // GDBus has checked the interface, and for Get that the property exists.
  if (std::string_view(methodName) == dbus_names::freedesktop::kMethodGetAll) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a{sv})", properties_.get()));
    return;
  }
  const gchar* name = nullptr;
  g_variant_get(parameters, "(&s&s)", nullptr, &name);
  VariantPointer value = adoptVariant(g_variant_lookup_value(properties_.get(), name, nullptr));
  if (!value) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s",
                                          name);
    return;
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
}

void DbusMenuExporter::getLayout(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 parentId = 0;
  gint32 recursionDepth = 0;
  GVariant* propertyNames = nullptr;
  g_variant_get(parameters, "(ii@as)", &parentId, &recursionDepth, &propertyNames);
  VariantPointer namesWanted = adoptVariant(propertyNames);
  // Whatever the model holds now, announced before the reply, so that the
  // revision in the reply is that of the last LayoutUpdated.
  announcePending();
  VariantPointer layout =
      menuLayoutVariant(shownItems_, parentId, recursionDepth, menuPropertySelection(namesWanted.get()));
  if (!layout) return returnUnknownId(invocation, parentId);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", revision_, layout.get()));
}

void DbusMenuExporter::getGroupProperties(GVariant* parameters, GDBusMethodInvocation* invocation) {
  VariantPointer ids = adoptVariant(g_variant_get_child_value(parameters, 0));
  VariantPointer propertyNames = adoptVariant(g_variant_get_child_value(parameters, 1));
  announcePending();
  VariantPointer properties =
      groupPropertiesVariant(shownItems_, idList(ids.get()), menuPropertySelection(propertyNames.get()));
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", properties.get()));
}

void DbusMenuExporter::getProperty(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 id = 0;
  const gchar* name = nullptr;
  g_variant_get(parameters, "(i&s)", &id, &name);
  announcePending();
  const MenuItem* item = findMenuItem(shownItems_, id);
  if (item == nullptr) return returnUnknownId(invocation, id);
  std::optional<MenuPropertyValue> value = propertyValue(*item, name);
  if (!value) {
    g_dbus_method_invocation_return_dbus_error(invocation, dbus_names::freedesktop::kErrorInvalidArgs,
                                               (std::string("no menu item property ") + name).c_str());
    return;
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", menuPropertyValueVariant(*value)));
}

void DbusMenuExporter::event(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 id = 0;
  const gchar* eventId = nullptr;
  g_variant_get(parameters, "(i&svu)", &id, &eventId, nullptr, nullptr);
  Choices chosen;
  if (!handleEvent(id, eventId, chosen)) return returnUnknownId(invocation, id);
  g_dbus_method_invocation_return_value(invocation, nullptr);
  queueChoices(std::move(chosen));
}

void DbusMenuExporter::eventGroup(GVariant* parameters, GDBusMethodInvocation* invocation) {
  VariantPointer events = adoptVariant(g_variant_get_child_value(parameters, 0));
  std::vector<std::int32_t> idErrors;
  std::size_t unknownEvents = 0;
  Choices chosen;
  GVariantIter iter;
  g_variant_iter_init(&iter, events.get());
  gint32 id = 0;
  const gchar* eventId = nullptr;
  while (g_variant_iter_next(&iter, "(i&svu)", &id, &eventId, nullptr, nullptr)) {
    if (handleEvent(id, eventId, chosen)) continue;
    ++unknownEvents;
    addIdError(idErrors, id);
  }
  // As the protocol asks: an error only when every event named an unknown id.
  if (unknownEvents > 0 && unknownEvents == g_variant_n_children(events.get())) {
    return returnUnknownId(invocation, idErrors.front());
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", idArray(idErrors)));
  queueChoices(std::move(chosen));
}

void DbusMenuExporter::aboutToShow(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 id = 0;
  g_variant_get(parameters, "(i)", &id);
  if (!isShown(id)) return returnUnknownId(invocation, id);
  // A change not yet announced goes out now, before the reply, and the
  // reply says so: the host is about to draw the menu and should draw it
  // as it is.
  const bool changed = announcePending();
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", changed));
}

void DbusMenuExporter::aboutToShowGroup(GVariant* parameters, GDBusMethodInvocation* invocation) {
  VariantPointer ids = adoptVariant(g_variant_get_child_value(parameters, 0));
  std::vector<std::int32_t> shown;
  std::vector<std::int32_t> idErrors;
  for (std::int32_t id : idList(ids.get())) {
    if (!isShown(id)) {
      addIdError(idErrors, id);
    } else if (std::find(shown.begin(), shown.end(), id) == shown.end()) {
      shown.push_back(id);
    }
  }
  const bool changed = !shown.empty() && announcePending();
  g_dbus_method_invocation_return_value(
      invocation, g_variant_new("(@ai@ai)", idArray(changed ? shown : std::vector<std::int32_t>{}), idArray(idErrors)));
}

bool DbusMenuExporter::handleEvent(std::int32_t id, const char* eventId, Choices& chosen) {
  if (!isShown(id)) return false;
  if (std::string_view(eventId) != names::kEventClicked) return true;
  // The entry the host was shown, even if the model has moved on since;
  // once however often one group clicks it.
  for (std::size_t row = 0; row < shownEntries_.size(); ++row) {
    // shownItems_[0] is the root.
    const auto& entry = shownEntries_[row];
    if (!entry || !entry->hasAction() || shownItems_[row + 1].id != id) continue;
    if (std::find(chosen.begin(), chosen.end(), entry) == chosen.end()) chosen.push_back(entry);
  }
  return true;
}

void DbusMenuExporter::queueChoices(Choices chosen) {
  if (chosen.empty()) return;
  // Quit ends the process: the host's click should have its reply by then,
  // or the host sees an error for a click that worked. But a peer that
  // floods the bus can hold the replies up for minutes, so the wait is
  // short.
  ++choicesMade_;
  for (auto& entry : chosen) awaitingReplies_.push_back({std::move(entry), choicesMade_});
  if (!flushing_) flushReplies();
  if (!replyDeadline_) {
    replyDeadline_ = attachSource(g_timeout_source_new(kReplyWaitMilliseconds), context_.get(), onReplyDeadline, this);
  }
}

void DbusMenuExporter::flushReplies() {
  flushing_ = true;
  flushCovers_ = choicesMade_;
  whenRepliesWritten(connection_.get(), flushCancellable_.get(), onRepliesSent, this);
}

// Written, or the bus is going away: the choices run all the same.
void DbusMenuExporter::onRepliesSent(gpointer exporter) {
  auto* self = static_cast<DbusMenuExporter*>(exporter);
  self->flushing_ = false;
  self->releaseChoices(self->flushCovers_);
  if (!self->awaitingReplies_.empty()) self->flushReplies();
}

gboolean DbusMenuExporter::onReplyDeadline(gpointer exporter) {
  auto* self = static_cast<DbusMenuExporter*>(exporter);
  self->replyDeadline_.reset();
  self->releaseChoices(self->choicesMade_);
  return G_SOURCE_REMOVE;
}

void DbusMenuExporter::releaseChoices(std::uint64_t upTo) {
  while (!awaitingReplies_.empty() && awaitingReplies_.front().madeAt <= upTo) {
    readyChoices_.push_back(std::move(awaitingReplies_.front().entry));
    awaitingReplies_.pop_front();
  }
  if (awaitingReplies_.empty()) replyDeadline_.reset();
  // On the main loop of its own, not inside a D-Bus callback: an action may
  // replace this very menu.
  if (readyChoices_.empty() || choiceIdle_) return;
  choiceIdle_ = attachSource(g_idle_source_new(), context_.get(), onChoiceIdle, this);
  g_source_set_name(choiceIdle_.get(), kChoiceSourceName);
}

gboolean DbusMenuExporter::onChoiceIdle(gpointer exporter) {
  auto* self = static_cast<DbusMenuExporter*>(exporter);
  self->choiceIdle_.reset();
  self->runChoices();
  return G_SOURCE_REMOVE;
}

void DbusMenuExporter::runChoices() {
  // Taken out first: an action may set a new menu or even end the exporter.
  std::deque<std::shared_ptr<MenuEntry>> choices;
  choices.swap(readyChoices_);
  for (const auto& entry : choices) entry->choose();
}

const std::map<std::string_view, DbusMenuExporter::MethodHandler>& DbusMenuExporter::methodHandlers() {
  static const std::map<std::string_view, MethodHandler> kHandlers{
      {names::kMethodGetLayout, &DbusMenuExporter::getLayout},
      {names::kMethodGetGroupProperties, &DbusMenuExporter::getGroupProperties},
      {names::kMethodGetProperty, &DbusMenuExporter::getProperty},
      {names::kMethodEvent, &DbusMenuExporter::event},
      {names::kMethodEventGroup, &DbusMenuExporter::eventGroup},
      {names::kMethodAboutToShow, &DbusMenuExporter::aboutToShow},
      {names::kMethodAboutToShowGroup, &DbusMenuExporter::aboutToShowGroup},
  };
  return kHandlers;
}

}  // namespace quillbar::platform::linux_desktop
