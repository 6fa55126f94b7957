#pragma once

#include "ticker/ticker_record.h"

namespace quillbar {

class AppDelegate;

// Gives the status item an empty menu, which lets the reused entries go
// before any of them joins the rebuilt one.
void resetMenu(AppDelegate& delegate);

// Rewrites the seven detail entries from the record.
void showDetailEntries(AppDelegate& delegate, const TickerRecord& record);

// Gives the status item a new fourteen-row menu around the seven entries.
void rebuildMenu(AppDelegate& delegate);

}  // namespace quillbar
