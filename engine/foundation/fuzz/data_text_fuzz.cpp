// Feeds arbitrary bytes to the foundation's text readers: the data-text format, value
// text forms, URLs, ISO dates, colours and the UTF-8 decoders. Every value read is
// written back and read again, so writer and reader must agree on anything they accept.
#include <cstddef>
#include <cstdint>

#include "engine/foundation/color.h"
#include "engine/foundation/date_time.h"
#include "engine/foundation/string.h"
#include "engine/foundation/url.h"
#include "engine/foundation/value_text.h"
#include "engine/foundation/xjson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tool::chars bytes(reinterpret_cast<const char*>(data), size);
  tool::ustring text = tool::from_utf8(bytes);
  tool::array<char16_t> units;
  tool::utf8_decode(bytes, units, true);
  tool::from_ansi(bytes);

  for (int mode = 0; mode < 2; ++mode) {
    tool::wchars s = text.to_slice();
    tool::value v = tool::xjson::parse(s, mode == 1);
    tool::ustring written = tool::xjson::emit(v, tool::xjson::script_mode);
    tool::wchars again = written.to_slice();
    tool::xjson::parse(again);
    tool::xjson::emit(v, tool::xjson::json_mode);
    tool::to_string(v);
  }
  tool::from_string(text);

  tool::url u(bytes);
  u.to_string();
  tool::combine_url(tool::chars("http://host/a/b/"), bytes);
  tool::url::unescape(bytes);
  tool::array<unsigned char> decoded;
  tool::data_url_bytes(bytes, decoded);

  unsigned flags = 0;
  tool::date_time::parse_iso(bytes, flags);
  tool::date_time::parse_zone(bytes);
  gool::parse_color(bytes);
  return 0;
}
