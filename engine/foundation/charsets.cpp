// Character-set names with their Windows code pages, and conversions through them.
#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "engine/foundation/char_props.h"
#include "engine/foundation/string.h"

namespace tool {
namespace {

// One table entry. The table must stay sorted byte-wise by lowercase name, because
// code_page_of_charset searches it with lower_bound.
struct charset {
  const char* name;
  unsigned code_page;
};

// Sorted by name for a binary search.
const charset charsets[] = {
  {"asmo-708", 708}, {"big5", 950}, {"cp1026", 1026}, {"cp866", 866}, {"cp870", 870}, {"csiso2022jp", 50221},
  {"dos-720", 720}, {"dos-862", 862}, {"ebcdic-cp-us", 37}, {"euc-cn", 51936}, {"euc-jp", 51932},
  {"euc-kr", 51949}, {"gb2312", 936}, {"gbk", 936}, {"hz-gb-2312", 52936}, {"ibm437", 437}, {"ibm737", 737},
  {"ibm775", 775}, {"ibm850", 850}, {"ibm852", 852}, {"ibm857", 857}, {"ibm861", 861}, {"ibm869", 869},
  {"iso-2022-jp", 50222}, {"iso-2022-kr", 50225}, {"iso-8859-1", 1252}, {"iso-8859-15", 28605},
  {"iso-8859-2", 28592}, {"iso-8859-3", 28593}, {"iso-8859-4", 28594}, {"iso-8859-5", 28595},
  {"iso-8859-6", 28596}, {"iso-8859-7", 28597}, {"iso-8859-8", 28598}, {"iso-8859-8-i", 38598},
  {"iso-8859-9", 28599}, {"johab", 1361}, {"koi8-r", 20866}, {"koi8-u", 21866}, {"ks_c_5601-1987", 949},
  {"macintosh", 10000}, {"oem", 1}, {"shift_jis", 932}, {"system", 0}, {"us-ascii", 1252}, {"utf-16", 65002},
  {"utf-7", 65000}, {"utf-8", 65001}, {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252},
  {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255}, {"windows-1256", 1256},
  {"windows-1257", 1257}, {"windows-1258", 1258}, {"windows-874", 874}, {"x-chinese-cns", 20000},
  {"x-chinese-eten", 20002}, {"x-ebcdic-arabic", 20420}, {"x-ebcdic-cp-us-euro", 1140},
  {"x-ebcdic-cyrillicrussian", 20880}, {"x-ebcdic-cyrillicserbianbulgarian", 21025},
  {"x-ebcdic-denmarknorway", 20277}, {"x-ebcdic-denmarknorway-euro", 1142},
  {"x-ebcdic-finlandsweden", 20278}, {"x-ebcdic-finlandsweden-euro", 1143}, {"x-ebcdic-france-euro", 1147},
  {"x-ebcdic-germany", 20273}, {"x-ebcdic-germany-euro", 1141}, {"x-ebcdic-greek", 20423},
  {"x-ebcdic-greekmodern", 875}, {"x-ebcdic-hebrew", 20424}, {"x-ebcdic-icelandic", 20871},
  {"x-ebcdic-icelandic-euro", 1149}, {"x-ebcdic-international-euro", 1148}, {"x-ebcdic-italy", 20280},
  {"x-ebcdic-italy-euro", 1144}, {"x-ebcdic-japaneseandjapaneselatin", 50939},
  {"x-ebcdic-japaneseandkana", 50930}, {"x-ebcdic-japaneseanduscanada", 50931},
  {"x-ebcdic-japanesekatakana", 20290}, {"x-ebcdic-koreanandkoreanextended", 50933},
  {"x-ebcdic-koreanextended", 20833}, {"x-ebcdic-simplifiedchinese", 50935}, {"x-ebcdic-spain", 20284},
  {"x-ebcdic-spain-euro", 1145}, {"x-ebcdic-thai", 20838}, {"x-ebcdic-traditionalchinese", 50937},
  {"x-ebcdic-turkish", 20905}, {"x-ebcdic-uk", 20285}, {"x-ebcdic-uk-euro", 1146}, {"x-europa", 29001},
  {"x-ia5", 20105}, {"x-ia5-german", 20106}, {"x-ia5-norwegian", 20108}, {"x-ia5-swedish", 20107},
  {"x-iscii-as", 57006}, {"x-iscii-be", 57003}, {"x-iscii-de", 57002}, {"x-iscii-gu", 57010},
  {"x-iscii-ka", 57008}, {"x-iscii-ma", 57009}, {"x-iscii-or", 57007}, {"x-iscii-pa", 57011},
  {"x-iscii-ta", 57004}, {"x-iscii-te", 57005}, {"x-mac-arabic", 10004}, {"x-mac-ce", 10029},
  {"x-mac-chinesesimp", 10008}, {"x-mac-chinesetrad", 10002}, {"x-mac-cyrillic", 10007},
  {"x-mac-greek", 10006}, {"x-mac-hebrew", 10005}, {"x-mac-icelandic", 10079}, {"x-mac-japanese", 10001},
  {"x-mac-korean", 10003}, {"x-mac-turkish", 10081},
};

// The ICU converter for a code page; the port decodes every code page but UTF-8 through
// ICU. Null when ICU has no converter for it (then the conversion fails).
UConverter* open_converter(unsigned code_page, const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  // Tries the given name first, then names built from the code page number; e.g. 1252 also tries
  // windows-1252, cp1252 and ibm-1252. The first converter ICU opens is returned, and the caller
  // must close it.
  std::string candidates[] = {name, "windows-" + std::to_string(code_page), "cp" + std::to_string(code_page),
                              "ibm-" + std::to_string(code_page)};
  for (const std::string& candidate : candidates) {
    // Reset on each try, because ICU functions do nothing when handed a failure status.
    status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(candidate.c_str(), &status);
    if (U_SUCCESS(status) && conv) return conv;
  }
  return nullptr;
}

// Lowercased copy of the name, as handed to ICU as the first candidate.
std::string lower_name(const string& s) {
  std::string name(s.c_str(), s.size());
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

// The count of table entries.
size_t charset_name_count() { return sizeof(charsets) / sizeof(charsets[0]); }

unsigned code_page_of_charset(const char* name, size_t length) {
  // Names shorter than 3 or longer than 33 bytes cannot be in the table (the shortest is oem, the
  // longest x-ebcdic-cyrillicserbianbulgarian), so they return 0 without a search.
  if (!name || length == 0 || length < 3 || length > 33) return 0;
  std::string key(name, length);
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  // The key is lowercased first, so lookup ignores ASCII case. The equality test below then
  // rejects a neighbour that merely sorts after the key, such as iso-8859 finding iso-8859-1.
  auto it = std::lower_bound(std::begin(charsets), std::end(charsets), key,
                             [](const charset& e, const std::string& k) { return std::string_view(e.name) < k; });
  if (it != std::end(charsets) && key == it->name) return it->code_page;
  return 0;
}

// Decodes bytes into out with the named charset; out is assigned only when true is returned.
bool decode_charset(slice<char> bytes, ustring& out, const string& name) {
  unsigned cp = code_page_of_charset(name.c_str(), name.size());
  if (cp == 0) return false;
  // UTF-8 is decoded without ICU.
  if (cp == 65001) {
    out = from_utf8(bytes);
    return true;
  }
  UConverter* conv = open_converter(cp, lower_name(name));
  if (!conv) return false;
  UErrorCode status = U_ZERO_ERROR;
  // The preflight call with no buffer reports the needed UTF-16 length. ICU flags it as a buffer
  // overflow, hence the status reset before the real call.
  int32_t need = ucnv_toUChars(conv, nullptr, 0, bytes.start, int32_t(bytes.length), &status);
  ustring result;
  status = U_ZERO_ERROR;
  if (need > 0 && result.set_length(need, false)) {
    ucnv_toUChars(conv, reinterpret_cast<UChar*>(result.target()), need + 1, bytes.start, int32_t(bytes.length),
                  &status);
  }
  // The converter is closed on every path after it opens, before the status is checked.
  ucnv_close(conv);
  if (U_FAILURE(status)) return false;
  out = result;
  return true;
}

// Encodes units with the named charset. The ICU path appends its bytes after whatever out already
// holds.
bool encode_charset(slice<char16_t> units, array<char>& out, const string& name) {
  unsigned cp = code_page_of_charset(name.c_str(), name.size());
  if (cp == 0) return false;
  if (cp == 65001) {
    utf8_encode(units, out, false);
    return true;
  }
  UConverter* conv = open_converter(cp, lower_name(name));
  if (!conv) return false;
  UErrorCode status = U_ZERO_ERROR;
  const auto* src = reinterpret_cast<const UChar*>(units.start);
  // Preflight for the byte count, as in decode_charset.
  int32_t need = ucnv_fromUChars(conv, nullptr, 0, src, int32_t(units.length), &status);
  status = U_ZERO_ERROR;
  int old = out.length();
  // Grows out by exactly need bytes and writes after the old contents. With no room for a
  // terminator ICU reports not-terminated, so that warning is expected and cleared.
  if (need > 0 && out.size(old + need)) {
    ucnv_fromUChars(conv, out.head() + old, need, src, int32_t(units.length), &status);
    if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
  }
  ucnv_close(conv);
  // On failure out is cut back to its old length, so no partly written conversion remains.
  if (U_FAILURE(status)) {
    out.size(old);
    return false;
  }
  return true;
}

}  // namespace tool
