// Code pages over ICU converters. Converters are opened once per thread and code page
// (an ICU converter is not safe to share between threads) and reset before each use, so a
// decoding never depends on the bytes decoded before it.
#include "engine/view/input/code_pages.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace html::code_pages {
namespace {

// ICU knows most Windows code pages as "windows-N", "cpN" or "ibm-N"; these few only by
// their standard names.
const char* standard_name(unsigned code_page) {
  switch (code_page) {
    case 28591: return "iso-8859-1";
    case 50220:
    case 50221:
    case 50222: return "iso-2022-jp";
    case 50225: return "iso-2022-kr";
    case 51932: return "euc-jp";
    case 52936: return "hz-gb-2312";
    case 54936: return "gb18030";
    default: return nullptr;
  }
}

UConverter* open_converter(unsigned code_page) {
  std::vector<std::string> names;
  if (const char* name = standard_name(code_page)) names.emplace_back(name);
  std::string number = std::to_string(code_page);
  names.push_back("windows-" + number);
  names.push_back("cp" + number);
  names.push_back("ibm-" + number);
  for (const std::string& name : names) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name.c_str(), &status);
    if (U_SUCCESS(status) && conv) {
      // Stop at malformed or unmapped bytes instead of substituting, so the caller sees it.
      status = U_ZERO_ERROR;
      ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
      return conv;
    }
    if (conv) ucnv_close(conv);
  }
  return nullptr;
}

struct converter_closer {
  void operator()(UConverter* conv) const { ucnv_close(conv); }
};

// Null when ICU has no converter for the code page (remembered as such).
UConverter* thread_converter(unsigned code_page) {
  thread_local std::unordered_map<unsigned, std::unique_ptr<UConverter, converter_closer>> converters;
  auto it = converters.find(code_page);
  if (it == converters.end())
    it = converters.emplace(code_page, std::unique_ptr<UConverter, converter_closer>(open_converter(code_page))).first;
  return it->second.get();
}

bool is_ansi(unsigned code_page) { return code_page == ansi || code_page == 3 || code_page == utf8; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool decode_utf8_strict(tool::chars bytes, uint32_t& code_point, size_t& byte_count) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes.start[i]); };
  if (bytes.empty()) return false;
  unsigned char lead = byte(0);
  if (lead < 0x80) {
    code_point = lead;
    byte_count = 1;
    return true;
  }
  size_t length;
  uint32_t value;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  if (bytes.length < length) return false;
  for (size_t i = 1; i < length; ++i) {
    unsigned char b = byte(i);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return false;
    value = (value << 6) | (b & 0x3F);
  }
  code_point = value;
  byte_count = length;
  return true;
}

}  // namespace

int max_char_size(unsigned code_page) {
  if (is_ansi(code_page)) return 4;
  if (code_page == utf16 || code_page == utf16be || code_page == 1200) return 4;
  UConverter* conv = thread_converter(code_page);
  return conv ? ucnv_getMaxCharSize(conv) : 0;
}

bool decode_first(unsigned code_page, tool::chars bytes, uint32_t& code_point, size_t& byte_count) {
  if (bytes.empty()) return false;
  if (is_ansi(code_page)) return decode_utf8_strict(bytes, code_point, byte_count);
  UConverter* conv = thread_converter(code_page);
  if (!conv) return false;
  ucnv_resetToUnicode(conv);
  const char* source = bytes.start;
  UErrorCode status = U_ZERO_ERROR;
  UChar32 c = ucnv_getNextUChar(conv, &source, bytes.start + bytes.length, &status);
  if (U_FAILURE(status) || source <= bytes.start || c < 0) return false;
  code_point = uint32_t(c);
  byte_count = size_t(source - bytes.start);
  return true;
}

int32_t single_byte_char(unsigned code_page, unsigned char byte) {
  using table = std::array<int32_t, 256>;
  // Tables live to process exit, so a thread may keep the one it used last.
  thread_local unsigned last_code_page = 0;
  thread_local const table* last_table = nullptr;
  if (last_table && last_code_page == code_page) return (*last_table)[byte];
  static std::mutex lock;
  static std::unordered_map<unsigned, std::unique_ptr<const table>> tables;
  const table* found;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = tables[code_page];
    if (!slot) {
      auto built = std::make_unique<table>();
      for (int b = 0; b < 256; ++b) {
        char unit = char(b);
        uint32_t cp = 0;
        size_t used = 0;
        (*built)[b] = decode_first(code_page, tool::chars(&unit, 1), cp, used) ? int32_t(cp) : -1;
      }
      slot = std::move(built);
    }
    found = slot.get();
  }
  last_code_page = code_page;
  last_table = found;
  return (*found)[byte];
}

}  // namespace html::code_pages
