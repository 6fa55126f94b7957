#pragma once

#include <string>

#include "display/detail_fields.h"
#include "display/figure_formatter.h"
#include "ticker/ticker_record.h"

// The texts one ticker record gives: pure, no status item or menu involved.
namespace quillbar {

using DetailTitles = DetailFields<std::string>;

// The status text: the coin's name as shownText() shows it, ": ", and its
// price as money.
std::string statusTitle(const TickerRecord& record, const FigureFormatter& formatter);

// The titles of the seven detail rows. Received texts are shown as
// shownText() shows them; only the market cap and the update time are
// reformatted.
DetailTitles detailTitles(const TickerRecord& record, const FigureFormatter& formatter);

}  // namespace quillbar
