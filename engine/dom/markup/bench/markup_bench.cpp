// Tokenizing a generated 5 MB page of mixed markup (nested elements with attributes,
// references, text runs, comments, a little non-ASCII text), decoded from UTF-8 bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/dom/markup/markup_reader.h"
#include "engine/dom/names/names_init.h"

namespace {

const std::string& page() {
  // The page is built on the first call only and kept in a function-local static, so generating it
  // falls outside every timed loop.
  static const std::string text = [] {
    std::string s = "\xEF\xBB\xBF<html><head><style>p { color: red }</style></head><body>\n";
    unsigned seed = 1;
    // A linear congruential generator with a fixed seed, so every run builds the same page. It
    // yields bits 16 to 30, a value from 0 to 32767; from seed 1 the first value is 16838.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const char* tags[] = {"div", "p", "span", "b", "a", "section", "li", "em"};
    const char* words[] = {"setup", "module", "caf\xC3\xA9", "download", "install", "progress", "finish", "Tarnwick"};
    while (s.size() < 5 * 1024 * 1024) {
      int depth = 1 + int(next() % 4);
      for (int d = 0; d < depth; ++d) {
        const char* tag = tags[next() % 8];
        s += "<";
        s += tag;
        s += " id=n" + std::to_string(next()) + " class=\"c" + std::to_string(next() % 10) + " big\"";
        if (next() % 3 == 0) s += " title='AT&amp;T &lt;x&gt;' data-v=1";
        if (next() % 4 == 0) s += " .extra #main" + std::to_string(d);
        s += ">";
        for (int w = int(next() % 12); w > 0; --w) {
          s += words[next() % 8];
          // The second test calls next() only when the first fails, so the later draws shift with
          // each branch taken.
          s += (next() % 7 == 0) ? "&nbsp;" : (next() % 11 == 0) ? " &#x41;&euro; " : " ";
        }
      }
      if (next() % 5 == 0) s += "<!-- a comment with <tags> in it -->\n";
      // src=a.png/ is unquoted, so the scanner ends the value at the '/' and reads "/>" as a
      // self-closing end.
      if (next() % 6 == 0) s += "<br><img src=a.png/>";
      // Every opened element is closed with </div>, whatever its start tag.
      for (int d = 0; d < depth; ++d) s += "</div>";
      s += "\n";
    }
    s += "</body></html>";
    return s;
  }();
  return text;
}

void tokenize(benchmark::State& state) {
  const std::string& bytes = page();
  size_t tokens = 0;
  for (auto _ : state) {
    // A new stream and scanner on each iteration restart reading at the first byte. With no
    // resolver and no declaration handler, only built-in references resolve, and ENTITY
    // declarations are not recognised.
    html::istream in(tool::chars(bytes.data(), bytes.size()), "bench:");
    html::markup_scanner scanner(in, nullptr, nullptr);
    while (scanner.next_token(false) != html::markup_scanner::tt_end_of_input) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(tokenize)->Unit(benchmark::kMillisecond);

void read_items(benchmark::State& state) {
  html::names_init(true);
  const std::string& bytes = page();
  size_t items = 0;
  for (auto _ : state) {
    html::istream in(tool::chars(bytes.data(), bytes.size()), "bench:");
    html::markup_reader reader(in, nullptr, nullptr);
    int kind;
    while (reader.next(kind)) ++items;
    benchmark::DoNotOptimize(items);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(read_items)->Unit(benchmark::kMillisecond);

}  // namespace
