#pragma once

#include "ticker/ticker_record.h"

namespace quillbar {

class AppDelegate;

// Sets the status text to the coin's name and its price as money.
void showStatusTitle(AppDelegate& delegate, const TickerRecord& record);

}  // namespace quillbar
