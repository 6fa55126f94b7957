// What the service sends, however hostile, shows as sent where it can and
// never breaks or rearranges the texts around it.

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "display/display_fixture.h"
#include "display/shown_text.h"
#include "support/case_name.h"
#include "support/received_text_table.h"

namespace quillbar::testing {
namespace {

// First strong isolate and, below, pop directional isolate: text between the two cannot change the
// direction or order of what stands around it.
constexpr char kFsi[] = "\u2068";
constexpr char kPdi[] = "\u2069";
constexpr char kReplacement[] = "\uFFFD";

// What the cases expect around text that holds a control or non-ASCII character or was cut;
// printable ASCII within the bound stays bare.
std::string isolated(const std::string& text) { return kFsi + text + kPdi; }

// A record with the one key set to the text, JSON-escaped as the service
// would send it.
std::string bodyWith(const char* key, const std::string& text) {
  // Good values for the name and the price, so that only the key under test can spoil the label.
  // When that key is one of these two, its value is replaced.
  nlohmann::json record = {{"name", "Quillar"}, {"price_usd", "3.42"}};
  record[key] = text;
  // show takes the first object of an array, hence the wrapping. dump throws on invalid UTF-8, so
  // malformed bytes are tested on shownText directly.
  return nlohmann::json::array({record}).dump();
}

// Every row of the shared table, as the name and as the rank: the label and
// the row show the table's text among the display's own words.
class HostileText : public DisplayFixture, public ::testing::WithParamInterface<ReceivedTextRow> {};

TEST_P(HostileText, ShowsAsSentButCannotBreakOrMoveThePrice) {
  show(bodyWith("name", GetParam().received));
  EXPECT_EQ(item().text(), GetParam().shown + ": $3.42");
}

TEST_P(HostileText, ShowsAsSentButCannotBreakOrMoveTheRank) {
  show(bodyWith("rank", GetParam().received));
  EXPECT_EQ(rows().at(7), "Rank: " + GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileText, ::testing::ValuesIn(receivedTextRows()), DescribedCaseName{});

std::size_t characterCount(const std::string& utf8) {
  std::size_t count = 0;
  for (char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

// The widget reads the label and the menu rows whole up to its bound, so
// that it shows them as the panel does: the longest the display writes, a
// name and a rank that keep the most isolates open and the largest finite
// amount, stay within it.
TEST_F(DisplayFixture, TheLongestLabelAndRowsFitTheWidgetsBound) {
  std::string mostIsolates = "\u05e9";
  for (int open = 0; open < 200; ++open) mostIsolates += "\u2067";
  nlohmann::json record = {{"name", mostIsolates},      {"price_usd", "1.7976931348623157e308"},
                           {"rank", mostIsolates},      {"market_cap_usd", "-1.7976931348623157e308"},
                           {"price_btc", mostIsolates}, {"percent_change_1h", mostIsolates},
                           {"last_updated", "-8.64e15"}};
  show(nlohmann::json::array({record}).dump());
  ASSERT_NE(item().text()->find("179,769,313"), std::string::npos) << *item().text();
  std::size_t longest = characterCount(*item().text());
  for (const std::string& row : rows()) longest = std::max(longest, characterCount(row));
  EXPECT_LE(longest, widgetMaxTextCharacters());
}

struct FigureCase {
  const char* description;
  std::string text;
  std::string label;      // with the text as price_usd
  std::string marketCap;  // with the text as market_cap_usd
};

class HostileMoney : public DisplayFixture, public ::testing::WithParamInterface<FigureCase> {};

// The second body sets market_cap_usd instead, so its price is 3.42 again and only row 6 depends
// on the text.
TEST_P(HostileMoney, ShowsAFiniteAmountOrNone) {
  show(bodyWith("price_usd", GetParam().text));
  EXPECT_EQ(item().text(), GetParam().label);
  show(bodyWith("market_cap_usd", GetParam().text));
  EXPECT_EQ(rows().at(6), GetParam().marketCap);
}

// "0x1.8p1" is 1.5 times 2, so $3.00. "1e-400" is too small for a double and becomes 0, while
// "1e400" is too large and shows no figure. "-0" keeps its sign through the formatting. The
// trailing U+0085 makes the whole text no number, though it begins with 3.42.
INSTANTIATE_TEST_SUITE_P(
    Numbers, HostileMoney,
    ::testing::Values(FigureCase{"not a number", "nan", "Quillar: ???", "Market Cap: ???"},
                      FigureCase{"negative not a number", "-nan", "Quillar: ???", "Market Cap: ???"},
                      FigureCase{"infinity", "inf", "Quillar: ???", "Market Cap: ???"},
                      FigureCase{"negative infinity spelt out", "-Infinity", "Quillar: ???", "Market Cap: ???"},
                      FigureCase{"an overflow", "1e400", "Quillar: ???", "Market Cap: ???"},
                      FigureCase{"a huge exponent", "1e99999999999999999999", "Quillar: ???", "Market Cap: ???"},
                      FigureCase{"a hexadecimal overflow", "0x1p99999", "Quillar: ???", "Market Cap: ???"},
                      FigureCase{"a hexadecimal float", "0x1.8p1", "Quillar: $3.00", "Market Cap: $3.00"},
                      FigureCase{"an underflow", "1e-400", "Quillar: $0.00", "Market Cap: $0.00"},
                      FigureCase{"negative zero", "-0", "Quillar: -$0.00", "Market Cap: -$0.00"},
                      FigureCase{"a control character", "3.42\u0085", "Quillar: ???", "Market Cap: ???"}),
    DescribedCaseName{});

// row counts the separators too: 0 is the bitcoin price, 2 to 4 are the changes and 7 is the rank.
struct RowCase {
  const char* description;
  const char* key;
  std::string text;
  std::size_t row;
  std::string title;
};

class HostileFigureText : public DisplayFixture, public ::testing::WithParamInterface<RowCase> {};

TEST_P(HostileFigureText, ShowsAsSentButCannotBreakOrMoveTheRow) {
  show(bodyWith(GetParam().key, GetParam().text));
  EXPECT_EQ(rows().at(GetParam().row), GetParam().title);
}

// These texts are shown without having to be numbers, so digits of another script pass too. The
// words before them and the "%" or " BTC" after them stay outside the isolate.
INSTANTIATE_TEST_SUITE_P(
    Rows, HostileFigureText,
    ::testing::Values(RowCase{"a figure as sent", "price_btc", "0.00008123", 0, "0.00008123 BTC"},
                      RowCase{"an override in the bitcoin price", "price_btc", "\u202e0.1", 0,
                              isolated("\u202e0.1") + " BTC"},
                      RowCase{"a line feed in a change", "percent_change_1h", "-0.52\n", 2,
                              "1h: " + isolated(std::string("-0.52") + kReplacement) + "%"},
                      RowCase{"an escape sequence in a change", "percent_change_24h", "\x1b]0;x\x07", 3,
                              "24h: " + isolated(std::string(kReplacement) + "]0;x" + kReplacement) + "%"},
                      RowCase{"a right-to-left change", "percent_change_7d", "\u0663.\u0661", 4,
                              "7d: " + isolated("\u0663.\u0661") + "%"},
                      RowCase{"a paragraph separator in the rank", "rank", "7\u2029", 7,
                              "Rank: " + isolated(std::string("7") + kReplacement)},
                      RowCase{"a huge rank is cut", "rank", std::string(100'000, '7'), 7,
                              "Rank: " + isolated(std::string(kMaxShownCharacters, '7') + "\u2026")}),
    DescribedCaseName{});

// Bytes no JSON decoder lets through, in case another source ever hands
// them over: each that starts no character shows as U+FFFD.
TEST(ShownText, MalformedUtf8ShowsAsReplacementCharacters) {
  const std::string r = kReplacement;
  // The literal is split because "\xffb" would be read as one hexadecimal escape.
  EXPECT_EQ(shownText("a\xff"
                      "b"),
            isolated("a" + r + "b"));
  // C0 can start no valid sequence and AF is a stray continuation byte, so each gives its own
  // U+FFFD.
  EXPECT_EQ(shownText("\xc0\xaf"), isolated(r + r));                  // an overlong "/"
  EXPECT_EQ(shownText("\xed\xa0\x80"), isolated(r + r + r));          // a surrogate
  EXPECT_EQ(shownText("\xf8\x90\x80\x80"), isolated(r + r + r + r));  // past four bytes
  // One for each byte, not one for the whole broken sequence.
  EXPECT_EQ(shownText("\xe2\x82"), isolated(r + r));                  // cut short
  EXPECT_EQ(shownText("\xf0\x9f\x9a\x80"), isolated("\U0001F680"));
}

}  // namespace
}  // namespace quillbar::testing
