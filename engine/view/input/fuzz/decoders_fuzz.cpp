// Feeds arbitrary bytes to every input decoder and to the stream over them. The first byte
// picks a code page; every decoder must consume at least one byte per non-zero character,
// never read past its range and answer only Unicode code points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/view/input/decoders.h"
#include "engine/view/input/istream.h"

namespace {

const unsigned code_pages[] = {0, 65001, 65002, 1201, 1252, 1251, 437, 20866, 932, 936, 949, 950, 51932, 50222, 12345};

void drain(html::decoder d, unsigned code_page, tool::chars range) {
  while (range.length) {
    size_t before = range.length;
    uint32_t cp = d(code_page, range);
    if (cp == 0) break;
    if (cp > 0x10FFFF || range.length >= before) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  unsigned code_page = code_pages[data[0] % (sizeof(code_pages) / sizeof(code_pages[0]))];
  tool::chars bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  drain(html::decode_utf8_char, code_page, bytes);
  drain(html::decode_utf16_char, code_page, bytes);
  drain(html::decode_utf16be_char, code_page, bytes);
  drain(html::decode_sbcs_char, code_page, bytes);
  drain(html::decode_mbcs_char, code_page, bytes);
  drain(html::decoder_for_code_page(code_page), code_page, bytes);

  html::istream stream(bytes, "fuzz:");
  stream.set_encoding(code_page == 932 ? tool::chars("shift_jis") : tool::chars("windows-1251"));
  size_t units = 0;
  while (stream.get_char()) {
    if (++units > 2 * size + 2) std::abort();  // a stream never gives more than two units per byte
  }
  return 0;
}
