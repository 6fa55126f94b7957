#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/application.h"
#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::platform::linux_desktop {

// Keeps the session at one quillbar item, however often it is started: the
// process that owns the application's id as a well-known name on the
// session bus is the one whose item goes into the panel. The bus gives the
// name to one connection at a time and, the moment that connection ends
// (by Quit, a crash or SIGKILL alike), to the next one in line.
//
// Any program may own the name, so a start that finds it taken asks the
// owner for its item before it believes it. A start exports its item before
// it asks for the name, and enters the panel only once the name is its own:
// a quillbar that owns the name answers for its item from the first moment,
// and a start that hears no such answer knows there is no quillbar item.
//   1. Ask for the name, in line behind its owner.
//   2. In line: ask the bus for the owner, and the owner for the Id of the
//      item at quillbar's path, within kItemAnswerLimit, its type checked.
//   3. quillbar's Id: another quillbar's item is up.
//   4. Anything else: ask the bus for the owner again. This start's own by
//      now (the owner ended meanwhile): its item goes up. The same owner:
//      it holds the name without a quillbar item. Another owner: step 2.
class SingleInstance {
 public:
  using Owned = std::function<void()>;

  // How long the owner of the name has to answer for its item. It is any
  // program on the bus, and may never answer.
  static constexpr std::chrono::milliseconds kItemAnswerLimit{3000};

  // Asks the bus for the name. Once it is this process's, `owned` runs on
  // the calling thread's loop. If another quillbar's item is on the bus,
  // says so in one line on standard error and terminates the application,
  // which ends with status 0: the item that runs is the one the user
  // wanted. If a program that shows no quillbar item holds the name, fails
  // the application (status 1) with a line that says what it found. If the
  // bus cannot answer, says why and goes on as owner, since one item too
  // many is better than none.
  SingleInstance(GDBusConnection* connection, Application& application, Owned owned);
  // A question still open is given up: `owned` is not run.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  static void onRequestNameReply(GObject* connection, GAsyncResult* result, gpointer self);
  static void onOwnerReply(GObject* connection, GAsyncResult* result, gpointer self);
  static void onItemIdReply(GObject* connection, GAsyncResult* result, gpointer self);
  static void onOwnerProcessReply(GObject* connection, GAsyncResult* result, gpointer self);

  void requestName();
  void answered(guint32 reply);
  void readOwner();
  void ownerRead(const std::string& owner);
  void checkItem();
  void itemChecked(GVariant* reply, const GError* error);
  void refuse(const std::string& ownerProcess);
  void proceedAsOwner(const std::string& why);
  void callBus(const char* method, GVariant* arguments, const char* replyType, GAsyncReadyCallback done);

  GDBusConnection* connection_;
  Application& application_;
  Owned owned_;
  ObjectPointer<GCancellable> cancellable_;
  // The owner last asked for its item, and what its answer showed.
  std::string checkedOwner_;
  std::string finding_;
  int ownersChecked_ = 0;
};

}  // namespace quillbar::platform::linux_desktop
