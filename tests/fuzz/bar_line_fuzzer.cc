// Feeds arbitrary bytes, as the display shows them (shownText()), as a
// status text and menu titles through the text bars' lines and reads each
// line back the way its bar does:
//   - waybar: one line of strict JSON (UTF-8 checked), an object of exactly
//     "text", "tooltip" and "class", both texts Pango markup that the markup
//     parser behind Pango accepts and that reads back as the texts shown,
//     the tooltip the detail titles one a line with an empty line between
//     sections, and the class "showing" just when the menu has more than its
//     two closing sections;
//   - plain: the text itself, one line of UTF-8 with no control character;
//   - polybar: the plain line with word joiners (U+2060) put in and nothing
//     else changed, none where the plain line holds no "%" and no "{", and
//     no tag polybar would read: no "%{" anywhere, no "{" at the start and
//     no "%" at the end, where the module's label could complete one;
//   - tmux: each "#" doubled, reading back as the plain line;
//   - genmon: its own four tags alone, around markup that reads back as the
//     plain line and the tooltip.
//
// The input: pieces split at 0xFF bytes (never part of UTF-8). The first is
// the status text (no text at all for an empty input); each further one is
// a menu row: empty, a separator; else an entry whose title is the piece
// after its first byte, with an action when that byte is odd.
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "display/shown_text.h"
#include "platform/linux/text_bar/bar_line.h"
#include "platform/menu.h"
#include "support/markup_text.h"

namespace quillbar::fuzzing {
namespace {

using platform::linux_desktop::barContent;
using platform::linux_desktop::barLine;
using platform::linux_desktop::TextBarFormat;
using testing::markupText;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bar line expectation failed: %s\n", what.c_str());
  std::abort();
}

struct Row {
  bool separator;
  std::string title;
  bool hasAction;
};

struct Input {
  std::optional<std::string> text;
  std::vector<Row> rows;
};

Input readInput(const std::string& data) {
  Input input;
  if (data.empty()) return input;
  std::vector<std::string> pieces(1);
  for (char byte : data) {
    if (static_cast<unsigned char>(byte) == 0xFF) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(byte);
    }
  }
  input.text = shownText(pieces.front());
  for (std::size_t index = 1; index < pieces.size(); ++index) {
    const std::string& piece = pieces[index];
    if (piece.empty()) {
      input.rows.push_back({true, {}, false});
    } else {
      input.rows.push_back({false, shownText(piece.substr(1)), (static_cast<unsigned char>(piece[0]) & 1) != 0});
    }
  }
  return input;
}

// The details end where the last two sections begin, as in the menus
// quillbar builds (who made it, then Quit); with fewer, there are none.
std::size_t detailsEnd(const std::vector<Row>& rows) {
  std::size_t separatorsAfter = 0;
  for (std::size_t row = rows.size(); row-- > 0;) {
    if (rows[row].separator && ++separatorsAfter == 2) return row + 1;
  }
  return 0;
}

std::shared_ptr<platform::Menu> menuOf(const std::vector<Row>& rows) {
  auto menu = std::make_shared<platform::Menu>();
  const std::size_t end = detailsEnd(rows);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (index == end) menu->markDetailsEnd();
    const Row& row = rows[index];
    if (row.separator) {
      menu->addSeparator();
    } else {
      menu->addEntry(std::make_shared<platform::MenuEntry>(
          row.title, row.hasAction ? platform::MenuEntry::Action([] {}) : platform::MenuEntry::Action()));
    }
  }
  return menu;
}

bool hasControlCharacter(const std::string& utf8) {
  for (const char* next = utf8.c_str(); *next != '\0'; next = g_utf8_next_char(next)) {
    if (g_unichar_iscntrl(g_utf8_get_char(next))) return true;
  }
  return false;
}

// The tooltip a reader of the menu expects.
std::string expectedTooltip(const std::vector<Row>& rows, bool& showing) {
  std::vector<std::vector<std::string>> sections(1);
  for (const Row& row : rows) {
    if (row.separator) {
      sections.emplace_back();
    } else {
      sections.back().push_back(row.title);
    }
  }
  showing = sections.size() > 2;
  if (!showing) return std::string();
  sections.resize(sections.size() - 2);
  std::string tooltip;
  for (std::size_t section = 0; section < sections.size(); ++section) {
    if (section > 0) tooltip += "\n\n";
    for (std::size_t title = 0; title < sections[section].size(); ++title) {
      if (title > 0) tooltip += "\n";
      tooltip += sections[section][title];
    }
  }
  return tooltip;
}

void expectOneLine(const std::string& line, const char* format) {
  if (line.find('\n') != std::string::npos) fail(std::string(format) + " line holds a line feed");
}

std::string markupMember(const nlohmann::json& object, const char* name) {
  const auto member = object.find(name);
  if (member == object.end() || !member->is_string()) fail(std::string("no string \"") + name + "\"");
  std::optional<std::string> text = markupText(member->get<std::string>());
  if (!text) fail(std::string("\"") + name + "\" is markup Pango refuses");
  return *text;
}

void checkWaybarLine(const Input& input, const std::string& line) {
  expectOneLine(line, "waybar");
  nlohmann::json object = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (object.is_discarded()) fail("the waybar line is not JSON");
  if (!object.is_object() || object.size() != 3) fail("the waybar line is not an object of three members");

  const std::string text = markupMember(object, "text");
  const std::string received = input.text.value_or("");
  if (text != received) fail("the text reads back otherwise");

  bool showing = false;
  const std::string expected = expectedTooltip(input.rows, showing);
  if (markupMember(object, "tooltip") != expected) fail("the tooltip reads back otherwise");

  if (object["class"] != (showing ? "showing" : "waiting")) fail("the class is " + object["class"].dump());
}

// One line of UTF-8 with no control character in it.
void expectOneLineOfText(const std::string& line, const char* format) {
  expectOneLine(line, format);
  if (!g_utf8_validate_len(line.data(), line.size(), nullptr))
    fail(std::string("the ") + format + " line is not UTF-8");
  if (hasControlCharacter(line)) fail(std::string("the ") + format + " line holds a control character");
}

void checkPlainLine(const Input& input, const std::string& line) {
  expectOneLineOfText(line, "plain");
  if (line != input.text.value_or("")) fail("the plain line differs from the text");
}

// Whether line is plain with nothing but word joiners put in: true only
// when the walk below finds where they went.
bool isPlainWithWordJoiners(const std::string& line, const std::string& plain) {
  static const std::string wordJoiner = "\u2060";
  std::size_t inPlain = 0;
  for (std::size_t inLine = 0; inLine < line.size();) {
    if (inPlain < plain.size() && line[inLine] == plain[inPlain]) {
      ++inLine;
      ++inPlain;
    } else if (line.compare(inLine, wordJoiner.size(), wordJoiner) == 0) {
      inLine += wordJoiner.size();
    } else {
      return false;
    }
  }
  return inPlain == plain.size();
}

void checkPolybarLine(const std::string& plain, const std::string& line) {
  expectOneLineOfText(line, "polybar");
  if (line.find("%{") != std::string::npos) fail("the polybar line holds a tag's start");
  if (line.starts_with('{') || line.ends_with('%')) fail("the polybar line could complete a tag of its label");
  if (!isPlainWithWordJoiners(line, plain)) fail("the polybar line is not the plain line with word joiners");
  if (plain.find_first_of("%{") == std::string::npos && line != plain) fail("the polybar line changed needlessly");
}

// tmux reads a "#" as a format's start: each must come doubled, and read
// back as one they give the plain line.
void checkTmuxLine(const std::string& plain, const std::string& line) {
  expectOneLineOfText(line, "tmux");
  std::string shown;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '#') {
      if (at + 1 == line.size() || line[at + 1] != '#') fail("the tmux line holds a lone #");
      ++at;
    }
    shown += line[at];
  }
  if (shown != plain) fail("the tmux line does not read back as the plain line");
}

// genmon finds its tags anywhere in the output: only its own four may be
// there, and both texts must be markup Pango takes.
void checkGenmonLine(const Input& input, const std::string& plain, const std::string& line) {
  expectOneLineOfText(line, "genmon");
  const std::size_t textEnd = line.find("</txt><tool>");
  if (!line.starts_with("<txt>") || !line.ends_with("</tool>") || textEnd == std::string::npos) {
    fail("the genmon line is not <txt>...</txt><tool>...</tool>");
  }
  if (std::count(line.begin(), line.end(), '<') != 4) fail("the genmon line holds a '<' of the texts");
  const std::optional<std::string> text = markupText(line.substr(5, textEnd - 5));
  if (!text) fail("the genmon text is markup Pango refuses");
  if (*text != plain) fail("the genmon text reads back otherwise than the plain line");
  const std::size_t toolStart = textEnd + 12;
  const std::optional<std::string> tooltip = markupText(line.substr(toolStart, line.size() - 7 - toolStart));
  if (!tooltip) fail("the genmon tooltip is markup Pango refuses");
  bool showing = false;
  if (*tooltip != expectedTooltip(input.rows, showing)) fail("the genmon tooltip reads back otherwise");
}

void run(const std::string& data) {
  const Input input = readInput(data);
  const auto menu = menuOf(input.rows);
  const auto content = barContent(input.text, menu.get());
  checkWaybarLine(input, barLine(TextBarFormat::kWaybar, content));
  const std::string plain = barLine(TextBarFormat::kPlain, content);
  checkPlainLine(input, plain);
  checkPolybarLine(plain, barLine(TextBarFormat::kPolybar, content));
  checkTmuxLine(plain, barLine(TextBarFormat::kTmux, content));
  checkGenmonLine(input, plain, barLine(TextBarFormat::kGenmon, content));
}

}  // namespace
}  // namespace quillbar::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillbar::fuzzing::run(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
