/*
 * Wires one platform's services into the fetch and the display.
 */
#include "app/ticker_delegate.h"

namespace quillbar {

// The members are built from the parameter, not platform_, so their declaration order does not
// matter.
TickerDelegate::TickerDelegate(platform::Platform platform)
    : platform_(platform),
      tickerFetch_(platform.networkReachability, platform.httpClient, platform.standardOutput),
      display_(platform.statusBar, platform.textFormatting) {}

}  // namespace quillbar
