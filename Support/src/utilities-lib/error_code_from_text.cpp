#include "Support/src/utilities-lib/error_code_from_text.h"

#include <algorithm>

#include <boost/lexical_cast.hpp>

#include "platform/include/winerror.h"

std::int32_t ParseErrorCode(const std::u16string& message) {
  struct Named {
    const char16_t* name;
    DWORD code;
  };
  static constexpr Named kNames[] = {
      {u"ERROR_CREATE_FAILED", ERROR_CREATE_FAILED},
      {u"ERROR_INVALID_PARAMETER", ERROR_INVALID_PARAMETER},
      {u"ERROR_OPEN_FAILED", ERROR_OPEN_FAILED},
  };
  for (const auto& named : kNames) {
    if (message.find(named.name) != std::u16string::npos) return static_cast<std::int32_t>(named.code);
  }
  try {
    // Digits are ASCII, so the first run of them is found on the text's code units.
    const auto begin = std::find_if(message.begin(), message.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    if (begin == message.end()) return 0;
    const auto end = std::find_if(begin, message.end(), [](char16_t c) { return c < u'0' || c > u'9'; });
    return boost::lexical_cast<std::int32_t>(std::string(begin, end));
  } catch (...) {
    return 0;  // a run too long for 32 bits, and later numbers are not tried
  }
}
