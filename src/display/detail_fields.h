#pragma once

namespace quillbar {

// One value for each of the seven detail rows, under the rows' names: their
// titles, or the menu entries that show them.
template <typename Value>
struct DetailFields {
  Value btc;
  Value percentChange1h;
  Value percentChange24h;
  Value percentChange7d;
  Value marketCap;
  Value rank;
  Value updated;
};

}  // namespace quillbar
