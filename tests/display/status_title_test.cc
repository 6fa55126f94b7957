/*
 * Shows one-record ticker answers on the display and compares the item's text: a name, a colon and
 * the price as money in the locale's form. The parameterized cases put LANG into the fixture's
 * environment, hand the record to show() and then read item().text(). The tests on the bare
 * fixture cover the monetary locale's precedence and the end of the waiting state.
 */
#include "data/ticker_bodies.h"
#include "display/display_fixture.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

struct TitleCase {
  const char* description;
  // Written without the array's brackets, which the test adds: {} reaches show() as [{}].
  std::string record;  // the one object of the answer
  std::string locale;  // LANG
  std::string expected;
};

class StatusTitle : public DisplayFixture, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(StatusTitle, IsTheNameAndThePriceAsMoney) {
  memory.setEnvironment("LANG", GetParam().locale);
  show("[" + GetParam().record + "]");
  EXPECT_EQ(item().text(), GetParam().expected);
}

// ICU puts a no-break space between figure and sign in German.
INSTANTIATE_TEST_SUITE_P(
    Records, StatusTitle,
    ::testing::Values(
        TitleCase{"a full record", R"({"name":"Quillar","price_usd":"3.4215"})", "en_US.UTF-8", "Quillar: $3.42"},
        TitleCase{"dollars in German", R"({"name":"Quillar","price_usd":"3.42"})", "de_DE.UTF-8",
                  "Quillar: 3,42\u00a0$"},
        TitleCase{"dollars in Japanese", R"({"name":"Quillar","price_usd":"3.42"})", "ja_JP.UTF-8", "Quillar: $3.42"},
        TitleCase{"grouping of a large price", R"({"name":"Quillar","price_usd":"1234567.891"})", "en_US.UTF-8",
                  "Quillar: $1,234,567.89"},
        TitleCase{"never more than two digits", R"({"name":"Quillar","price_usd":"0.42195"})", "en_US.UTF-8",
                  "Quillar: $0.42"},
        TitleCase{"a whole price keeps its cents", R"({"name":"Quillar","price_usd":"3"})", "en_US.UTF-8",
                  "Quillar: $3.00"},
        TitleCase{"the name missing", R"({"price_usd":"3.42"})", "en_US.UTF-8", "-: $3.42"},
        TitleCase{"the name not a string", R"({"name":7,"price_usd":"3.42"})", "en_US.UTF-8", "-: $3.42"},
        TitleCase{"the price missing", R"({"name":"Quillar"})", "en_US.UTF-8", "Quillar: ???"},
        TitleCase{"the price null", R"({"name":"Quillar","price_usd":null})", "en_US.UTF-8", "Quillar: ???"},
        TitleCase{"the price a JSON number", R"({"name":"Quillar","price_usd":3.42})", "en_US.UTF-8", "Quillar: ???"},
        TitleCase{"neither name nor price", R"({})", "en_US.UTF-8", "-: ???"},
        TitleCase{"a price that is no number", R"({"name":"Quillar","price_usd":"3,42"})", "en_US.UTF-8",
                  "Quillar: ???"},
        TitleCase{"a name as received, isolated from the price", R"({"name":"Quíllar Ω  coin","price_usd":"1"})",
                  "en_US.UTF-8", "\u2068Quíllar Ω  coin\u2069: $1.00"}),
    DescribedCaseName{});

// With LANG alone the price would read $3.42; the comma and the trailing sign can come only from
// LC_MONETARY.
TEST_F(DisplayFixture, MoneyFollowsTheMonetaryLocaleOverLang) {
  memory.setEnvironment("LANG", "en_US.UTF-8");
  memory.setEnvironment("LC_MONETARY", "de_DE.UTF-8");
  show(kGoodBody);
  EXPECT_EQ(item().text(), "Quillar: 3,42\u00a0$");
}

TEST_F(DisplayFixture, AnyShownRecordEndsTheWaitingEvenWithNoFigures) {
  EXPECT_TRUE(display.showsFetchingPrice());
  show("[{}]");
  EXPECT_FALSE(display.showsFetchingPrice());
}

}  // namespace
}  // namespace quillbar::testing
