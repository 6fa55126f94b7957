// What one answer costs the logic, on the in-memory platform with the real
// JSON decoding and ICU text: decoding alone (a good ticker, and the
// fixture's 100,000 nested arrays), and a whole update (decode, label, menu).
// Compare the figures with each other, from one run: they are per machine.

#include <benchmark/benchmark.h>

#include "display/ticker_display.h"
#include "logic_soak_answers.h"
#include "platform/json_decoding.h"
#include "support/memory_platform.h"
#include "ticker/ticker_fetch.h"

namespace {

// The soak's answers 0 and 13: the first good ticker and the nested arrays.
constexpr std::size_t kGoodTicker = 0;
constexpr std::size_t kNestedArrays = 13;

void decodeAnswer(benchmark::State& state, std::size_t answer) {
  const std::string& body = *quillbar::bench::logicSoakAnswer(answer);
  for (auto _ : state) benchmark::DoNotOptimize(quillbar::platform::decodeJson(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_DecodeGoodTicker(benchmark::State& state) { decodeAnswer(state, kGoodTicker); }
void BM_DecodeNestedArrays(benchmark::State& state) { decodeAnswer(state, kNestedArrays); }

// The same answer handled again and again: each pass decodes, checks the
// shape, formats the price and the menu's figures with ICU and rebuilds the
// menu.
void BM_UpdateWithGoodTicker(benchmark::State& state) {
  quillbar::testing::MemoryPlatform memory;
  quillbar::TickerFetch fetch(memory.reachability, memory.http, memory.output);
  quillbar::TickerDisplay display(memory.statusBar, memory.textFormatting);
  display.createStatusItem(nullptr);
  auto show = [&display](const quillbar::TickerRecord& record) { display.showTicker(record); };
  const std::string& body = *quillbar::bench::logicSoakAnswer(kGoodTicker);
  for (auto _ : state) {
    fetch.applyTicker(quillbar::platform::decodeJson(body), show);
    benchmark::DoNotOptimize(memory.statusBar.lastItem->text());
  }
}

BENCHMARK(BM_DecodeGoodTicker);
BENCHMARK(BM_DecodeNestedArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateWithGoodTicker)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
