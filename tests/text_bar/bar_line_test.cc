/*
 * Checks the line that barLine writes for each kind of text bar, and what failureLine gives when
 * there is no price. The cases build a BarContent from a label and sometimes a menu, then compare
 * whole strings, so escaping, key order and spacing all count. A further suite runs the shared
 * table of received texts through the formats and undoes each one's escaping, to see that the
 * label, and the tooltip where there is one, read as they went in.
 */
#include "platform/linux/text_bar/bar_line.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/ticker_bodies.h"
#include "support/case_name.h"
#include "support/markup_text.h"
#include "support/received_text_table.h"
#include "text_bar/menu_rows.h"

namespace quillbar::testing {
namespace {

using platform::Menu;
using platform::linux_desktop::BarContent;
using platform::linux_desktop::barContent;
using platform::linux_desktop::barLine;
using platform::linux_desktop::failureLine;
using platform::linux_desktop::TextBarFormat;

struct LineCase {
  const char* description;
  std::optional<std::string> text;
  std::optional<std::vector<std::string>> menuRows;  // none: no menu
  std::string waybar;
  std::string plain;
  std::string genmon;
};

class BarLine : public ::testing::TestWithParam<LineCase> {
 protected:
  // Absent rows give a null menu, while an empty list gives a menu with no entries; the cases
  // cover both. The menu is freed on return, so the tests rely on the content keeping nothing that
  // points into it.
  BarContent content() const {
    const auto& rows = GetParam().menuRows;
    std::shared_ptr<Menu> menu = rows ? menuOf(*rows) : nullptr;
    return barContent(GetParam().text, menu.get());
  }
};

TEST_P(BarLine, ForWaybar) { EXPECT_EQ(barLine(TextBarFormat::kWaybar, content()), GetParam().waybar); }

TEST_P(BarLine, Plain) { EXPECT_EQ(barLine(TextBarFormat::kPlain, content()), GetParam().plain); }

TEST_P(BarLine, ForGenmon) { EXPECT_EQ(barLine(TextBarFormat::kGenmon, content()), GetParam().genmon); }

// Completes detail rows to a full menu. The author row that comes after the separator is where
// menuOf ends the details, so neither it nor Quit belongs in an expected tooltip, and the
// separator before it leaves no trailing blank line.
std::vector<std::string> withClosingRows(std::vector<std::string> rows) {
  rows.push_back("---");
  rows.insert(rows.end(), kClosingRows.begin(), kClosingRows.end());
  return rows;
}

// The class is "waiting" wherever the tooltip is empty, even with a price in the label, and
// "showing" otherwise. A separator parts two sections with two line feeds, so a, separator,
// separator, b has an empty section in the middle and four line feeds between the letters.
// Waybar's line feeds are JSON escapes and genmon's are character references, which keeps the
// output on one line. Plain text is never escaped.
INSTANTIATE_TEST_SUITE_P(
    Items, BarLine,
    ::testing::Values(
        LineCase{"nothing set yet", std::nullopt, std::nullopt, R"({"text":"","tooltip":"","class":"waiting"})", "",
                 "<txt></txt><tool></tool>"},
        LineCase{"waiting for the first answer", "Fetching price...", kClosingRows,
                 R"({"text":"Fetching price...","tooltip":"","class":"waiting"})", "Fetching price...",
                 "<txt>Fetching price...</txt><tool></tool>"},
        LineCase{"the menu emptied for a rebuild", "Quillar: $3.42", std::vector<std::string>{},
                 R"({"text":"Quillar: $3.42","tooltip":"","class":"waiting"})", "Quillar: $3.42",
                 "<txt>Quillar: $3.42</txt><tool></tool>"},
        LineCase{"a good answer", "Quillar: $3.42", kGoodBodyMenuRows,
                 R"({"text":"Quillar: $3.42","tooltip":"0.00008123 BTC\n\n1h: -0.52%\n24h: 2.17%\n7d: -11.03%\n\n)"
                 R"(Market Cap: $1,234,567,890.00\nRank: 7\n\nUpdated: 1/01/2018 00:00 AM","class":"showing"})",
                 "Quillar: $3.42",
                 "<txt>Quillar: $3.42</txt><tool>0.00008123 BTC&#10;&#10;1h: -0.52%&#10;24h: 2.17%&#10;7d: -11.03%"
                 "&#10;&#10;Market Cap: $1,234,567,890.00&#10;Rank: 7&#10;&#10;Updated: 1/01/2018 00:00 AM</tool>"},
        LineCase{"markup in the name and a row", "<i>Quil</i> & \"lar\": $3.42", withClosingRows({"Rank: <7>"}),
                 R"({"text":"&lt;i&gt;Quil&lt;/i&gt; &amp; &quot;lar&quot;: $3.42","tooltip":"Rank: &lt;7&gt;",)"
                 R"("class":"showing"})",
                 "<i>Quil</i> & \"lar\": $3.42",
                 "<txt>&lt;i&gt;Quil&lt;/i&gt; &amp; &quot;lar&quot;: $3.42</txt><tool>Rank: &lt;7&gt;</tool>"},
        LineCase{"genmon's tags in the name and a row", "</txt><click>touch clicked</click>Quillar: $3.42",
                 withClosingRows({"</tool><txtclick>x</txtclick>", "b"}),
                 R"({"text":"&lt;/txt&gt;&lt;click&gt;touch clicked&lt;/click&gt;Quillar: $3.42",)"
                 R"("tooltip":"&lt;/tool&gt;&lt;txtclick&gt;x&lt;/txtclick&gt;\nb","class":"showing"})",
                 "</txt><click>touch clicked</click>Quillar: $3.42",
                 "<txt>&lt;/txt&gt;&lt;click&gt;touch clicked&lt;/click&gt;Quillar: $3.42</txt>"
                 "<tool>&lt;/tool&gt;&lt;txtclick&gt;x&lt;/txtclick&gt;&#10;b</tool>"},
        LineCase{"empty sections keep their place", "Q", withClosingRows({"a", "---", "---", "b"}),
                 R"({"text":"Q","tooltip":"a\n\n\n\nb","class":"showing"})", "Q",
                 "<txt>Q</txt><tool>a&#10;&#10;&#10;&#10;b</tool>"},
        LineCase{"polybar's tags in the name are left to bars that read none", "%{A1:reboot:}Quillar%{A}: $3.42",
                 std::nullopt, R"({"text":"%{A1:reboot:}Quillar%{A}: $3.42","tooltip":"","class":"waiting"})",
                 "%{A1:reboot:}Quillar%{A}: $3.42", "<txt>%{A1:reboot:}Quillar%{A}: $3.42</txt><tool></tool>"}),
    DescribedCaseName{});

// What polybar draws as nothing, and what keeps "%" and "{" from opening a
// tag.
const std::string kWordJoiner = "\u2060";

struct PolybarCase {
  const char* description;
  std::string text;
  std::string line;
};

class PolybarLine : public ::testing::TestWithParam<PolybarCase> {};

TEST_P(PolybarLine, HoldsNoTagPolybarWouldRead) {
  // No menu is needed, since the expected lines hold the label alone.
  EXPECT_EQ(barLine(TextBarFormat::kPolybar, barContent(GetParam().text, nullptr)), GetParam().line);
}

// A joiner goes between a percent sign and a brace right after it, which parts the pair that opens
// a tag. A brace that starts the line gets one before it and a percent sign that ends the line
// gets one after it, because text placed beside the line could complete the pair. Elsewhere either
// character stays as it is: of two percent signs before a brace only the second touches it, so one
// joiner is enough, and a pair already parted by another character gets none.
INSTANTIATE_TEST_SUITE_P(
    Names, PolybarLine,
    ::testing::Values(PolybarCase{"the price as sent", "Quillar: $3.42", "Quillar: $3.42"},
                      PolybarCase{"nothing yet", "", ""},
                      PolybarCase{"a click action in the name", "%{A1:rm -rf ~:}Quillar%{A}: $3.42",
                                  "%" + kWordJoiner + "{A1:rm -rf ~:}Quillar%" + kWordJoiner + "{A}: $3.42"},
                      PolybarCase{"text around colour tags", "Quil%{F#f00}lar%{F-} coin: $3.42",
                                  "Quil%" + kWordJoiner + "{F#f00}lar%" + kWordJoiner + "{F-} coin: $3.42"},
                      PolybarCase{"a lone percent sign", "Quil%lar: 5% $3.42", "Quil%lar: 5% $3.42"},
                      PolybarCase{"a doubled percent sign before a tag", "Quil%%{F#f00}lar",
                                  "Quil%%" + kWordJoiner + "{F#f00}lar"},
                      PolybarCase{"a brace after anything else", "Quil{lar} %}{", "Quil{lar} %}{"},
                      PolybarCase{"a brace that starts the line", "{F#f00}Quillar", kWordJoiner + "{F#f00}Quillar"},
                      PolybarCase{"a percent sign that ends the line", "Quillar 5%", "Quillar 5%" + kWordJoiner},
                      PolybarCase{"a tag split by a replaced line feed", "Quil%\uFFFD{F#f00}", "Quil%\uFFFD{F#f00}"},
                      PolybarCase{"a word joiner already in the tag", "%\u2060{A}", "%\u2060{A}"}),
    DescribedCaseName{});

struct TmuxCase {
  const char* description;
  std::string text;
  std::string line;
};

class TmuxLine : public ::testing::TestWithParam<TmuxCase> {};

TEST_P(TmuxLine, HoldsNoFormatOrStyleTmuxWouldRead) {
  EXPECT_EQ(barLine(TextBarFormat::kTmux, barContent(GetParam().text, nullptr)), GetParam().line);
}

// Every number sign is doubled, whatever follows it and even if it is already one of a pair: two
// become four, and one at the end becomes two. tmux shows a doubled sign as a literal one, so no
// format, style or command opens.
INSTANTIATE_TEST_SUITE_P(
    Names, TmuxLine,
    ::testing::Values(TmuxCase{"the price as sent", "Quillar: $3.42", "Quillar: $3.42"},
                      TmuxCase{"nothing yet", "", ""},
                      TmuxCase{"a format and a style in the name", "#{pane_current_path}#[fg=red]Quillar: $3.42",
                               "##{pane_current_path}##[fg=red]Quillar: $3.42"},
                      TmuxCase{"a command and a doubled sign", "#(reboot)Quil##lar#", "##(reboot)Quil####lar##"}),
    DescribedCaseName{});

std::string withoutWordJoiners(std::string text) {
  // The search resumes where the erased joiner stood, not after it, so that two in a row both go.
  for (std::size_t at = text.find(kWordJoiner); at != std::string::npos; at = text.find(kWordJoiner, at)) {
    text.erase(at, kWordJoiner.size());
  }
  return text;
}

// What tmux shows of a #() line: "##" as "#".
std::string tmuxShows(const std::string& line) {
  std::string shown;
  for (std::size_t at = 0; at < line.size(); ++at) {
    // Drops a sign and keeps whatever follows, so four signs read back as two. A sign left
    // undoubled would vanish here and the result would differ from the label. The check below
    // matters when a sign ends the line: without it a null character would be added.
    if (line[at] == '#') ++at;
    if (at < line.size()) shown += line[at];
  }
  return shown;
}

// The display's texts for the shared table's rows, as the label and as a
// detail row, read back by each bar as the display shows them.
class ShownTextInABar : public ::testing::TestWithParam<ReceivedTextRow> {
 protected:
  // The members are initialised in the order declared: content needs label and menu, and menu
  // needs row, so the order must stay.
  const std::string label = GetParam().shown + ": $3.42";
  const std::string row = "Rank: " + GetParam().shown;
  const std::shared_ptr<Menu> menu = menuOf(withClosingRows({row}));
  const BarContent content = barContent(label, menu.get());
};

TEST_P(ShownTextInABar, ReadsAsTheDisplayShowsIt) {
  // Two layers come off in turn: parsing undoes the JSON escapes, then markupText reads the markup
  // that was inside them.
  const auto waybar = nlohmann::json::parse(barLine(TextBarFormat::kWaybar, content));
  EXPECT_EQ(markupText(waybar.at("text").get<std::string>()), label);
  EXPECT_EQ(markupText(waybar.at("tooltip").get<std::string>()), row);

  EXPECT_EQ(barLine(TextBarFormat::kPlain, content), label);
  // Joiners are removed from both sides, since one that belongs to the label itself would
  // otherwise be missing from the bar's side only.
  EXPECT_EQ(withoutWordJoiners(barLine(TextBarFormat::kPolybar, content)), withoutWordJoiners(label));
  EXPECT_EQ(tmuxShows(barLine(TextBarFormat::kTmux, content)), label);

  const std::string genmon = barLine(TextBarFormat::kGenmon, content);
  // Escaped text holds no angle brackets, so the first match is the real boundary between the two
  // elements. Six is the length of the closing txt tag: with a one-letter text the match is at 6
  // and the cut at 12, leaving each element whole for markupText.
  const std::size_t textEnd = genmon.find("</txt><tool>");
  ASSERT_NE(textEnd, std::string::npos) << genmon;
  EXPECT_EQ(markupText(genmon.substr(0, textEnd + 6)), label) << genmon;
  EXPECT_EQ(markupText(genmon.substr(textEnd + 6)), row) << genmon;
}

INSTANTIATE_TEST_SUITE_P(Table, ShownTextInABar, ::testing::ValuesIn(receivedTextRows()), DescribedCaseName{});

struct FailureCase {
  const char* description;
  TextBarFormat format;
  std::string reason;
  // Absent where the format has no line for a failure, which is not the same as an empty line.
  std::optional<std::string> line;
};

class FailureLine : public ::testing::TestWithParam<FailureCase> {};

// genmon shows what a failed command printed; its tags keep the panel's
// text short and put the reason in the tooltip, as markup like any text.
TEST_P(FailureLine, IsGenmonsTagsOrNone) {
  EXPECT_EQ(failureLine(GetParam().format, "no price", GetParam().reason), GetParam().line);
}

// Only genmon gets a line. In its second case the reason tries to close the tooltip and open a
// click action; with its brackets and ampersand escaped it stays text.
INSTANTIATE_TEST_SUITE_P(
    Bars, FailureLine,
    ::testing::Values(FailureCase{"genmon", TextBarFormat::kGenmon, "no price: the fetch failed",
                                  "<txt>no price</txt><tool>no price: the fetch failed</tool>"},
                      FailureCase{"genmon, a reason of tags", TextBarFormat::kGenmon, "</tool><click>x</click>&",
                                  "<txt>no price</txt><tool>&lt;/tool&gt;&lt;click&gt;x&lt;/click&gt;&amp;</tool>"},
                      FailureCase{"waybar", TextBarFormat::kWaybar, "no price: the fetch failed", std::nullopt},
                      FailureCase{"polybar", TextBarFormat::kPolybar, "no price: the fetch failed", std::nullopt},
                      FailureCase{"plain", TextBarFormat::kPlain, "no price: the fetch failed", std::nullopt},
                      FailureCase{"tmux", TextBarFormat::kTmux, "no price: the fetch failed", std::nullopt}),
    DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
