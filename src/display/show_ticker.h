#pragma once

#include "ticker/ticker_record.h"

namespace quillbar {

class AppDelegate;

// The display update for one good answer: menu reset, status title, detail
// entries, menu rebuild, in that order.
void showTicker(AppDelegate& delegate, const TickerRecord& record);

}  // namespace quillbar
