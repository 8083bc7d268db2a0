// Hand-run figures for the foundation's hot paths.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/foundation/hash_table.h"
#include "engine/foundation/string.h"
#include "engine/foundation/url.h"
#include "engine/foundation/value.h"

namespace {

// Builds a fresh string each iteration, so growth from empty is part of every measured pass; the
// units cycle from a to z.
void string_append(benchmark::State& state) {
  for (auto _ : state) {
    tool::ustring s;
    for (int i = 0; i < state.range(0); ++i) s.append(char16_t('a' + i % 26));
    benchmark::DoNotOptimize(s.c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(string_append)->Arg(64)->Arg(4096);

void utf8_to_utf16(benchmark::State& state) {
  std::string text;
  // Each of the 256 repetitions mixes ASCII with two-, three- and four-byte UTF-8 sequences.
  for (int i = 0; i < 256; ++i) text += "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80 ";
  for (auto _ : state) {
    tool::ustring w = tool::from_utf8(tool::chars(text.data(), text.size()));
    benchmark::DoNotOptimize(w.c_str());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(utf8_to_utf16);

void utf16_to_utf8(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 256; ++i) text += "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80 ";
  // Converted once outside the loop, so only the encoding back to UTF-8 is timed.
  tool::ustring w = tool::from_utf8(tool::chars(text.data(), text.size()));
  for (auto _ : state) {
    tool::string s = tool::to_utf8(w);
    benchmark::DoNotOptimize(s.c_str());
  }
  // Throughput counts the UTF-16 input at two bytes per unit.
  state.SetBytesProcessed(state.iterations() * int64_t(w.size() * 2));
}
BENCHMARK(utf16_to_utf8);

std::vector<tool::string> make_keys(int n) {
  std::vector<tool::string> keys;
  // Distinct keys that share a long common prefix.
  for (int i = 0; i < n; ++i) keys.emplace_back(("attribute-name-" + std::to_string(i)).c_str());
  return keys;
}

void hash_table_insert(benchmark::State& state) {
  auto keys = make_keys(int(state.range(0)));
  for (auto _ : state) {
    // A new table every iteration, so each pass measures inserts into an empty table.
    tool::hash_table<tool::string, int> table(1024);
    for (size_t i = 0; i < keys.size(); ++i) *table.get_or_add(keys[i]) = int(i);
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(hash_table_insert)->Arg(1000)->Arg(10000);

void hash_table_lookup(benchmark::State& state) {
  auto keys = make_keys(int(state.range(0)));
  tool::hash_table<tool::string, int> table(1024);
  for (size_t i = 0; i < keys.size(); ++i) *table.get_or_add(keys[i]) = int(i);
  for (auto _ : state) {
    int sum = 0;
    for (const auto& k : keys) {
      // The looked-up values are summed so the lookups cannot be optimised away.
      int v = 0;
      table.get(k, v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(hash_table_lookup)->Arg(1000)->Arg(10000);

void value_copy(benchmark::State& state) {
  // Each pass copies a string value and a float value.
  tool::value s = tool::value::make_string(u"a shared string body");
  tool::value n = tool::value::make_float(1.5);
  for (auto _ : state) {
    tool::value a = s;
    tool::value b = n;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(value_copy);

void value_compare(benchmark::State& state) {
  // Two separately made strings with the same text, plus two maps of 8 entries keyed 0 to 7 that
  // hold them; each pass compares both pairs.
  tool::value a = tool::value::make_string(u"some text of medium length to compare");
  tool::value b = tool::value::make_string(u"some text of medium length to compare");
  tool::value m1, m2;
  for (int i = 0; i < 8; ++i) {
    m1.set_item(tool::value::make_int(i), a);
    m2.set_item(tool::value::make_int(i), b);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(a == b);
    benchmark::DoNotOptimize(m1 == m2);
  }
}
BENCHMARK(value_compare);

void url_parse(benchmark::State& state) {
  // A full URL with credentials, port, query and fragment, a Windows path, a file URL and a
  // relative reference; all four count as items per pass.
  const char* urls[] = {"https://user:pw@www.example.com:8443/path/to/page.htm?x=1&y=2#top",
                        "C:\\Program Files\\Parvantel\\ui\\main.htm", "file:///C:/a/b/c.css",
                        "../images/logo.png?v=3"};
  for (auto _ : state) {
    for (const char* text : urls) {
      tool::url u(text);
      benchmark::DoNotOptimize(u.path.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(url_parse);

void url_combine(benchmark::State& state) {
  for (auto _ : state) {
    // A relative reference with parent and current-directory segments, resolved against a base
    // path.
    tool::string s = tool::combine_url(tool::chars("http://host/a/b/c/index.htm"), tool::chars("../../d/./e.css"));
    benchmark::DoNotOptimize(s.c_str());
  }
}
BENCHMARK(url_combine);

}  // namespace
