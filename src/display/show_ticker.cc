/*
 * Passes one delegate through four steps; the detail entries must leave the old menu before
 * rebuildMenu adds them again.
 */
#include "display/show_ticker.h"

#include "display/detail_menu.h"
#include "display/status_title.h"

namespace quillbar {

void showTicker(AppDelegate& delegate, const TickerRecord& record) {
  resetMenu(delegate);
  showStatusTitle(delegate, record);
  showDetailEntries(delegate, record);
  rebuildMenu(delegate);
}

}  // namespace quillbar
