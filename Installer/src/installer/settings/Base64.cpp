/*
 * Converts bytes to one-line Base64 text and back, each through a Crypto++ filter chain that
 * writes into a std::string. Decoding first runs a strict shape check that drops white space and
 * refuses stray characters, misplaced or excess padding and partial groups; only the checked
 * letters reach the library decoder. Library exceptions leave both functions as
 * std::runtime_error.
 */
#include "Installer/src/installer/settings/Base64.h"

#include <stdexcept>

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

namespace ZundInstaller {

namespace {

bool IsBase64Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The library's decoder silently skips what it does not understand and drops an
// incomplete last group; checking the shape first turns such text into an error.
std::string CheckedBase64Letters(std::string_view text) {
  std::string letters;
  letters.reserve(text.size());
  std::size_t padding = 0;
  for (char c : text) {
    if (IsAsciiSpace(c)) continue;
    // Padding stays in the output so it counts toward the groups: "QQ==" gives four letters with
    // two paddings and passes, "QQ=" fails as three letters, "Q===" fails on three paddings.
    if (c == '=') {
      ++padding;
    } else if (!IsBase64Letter(c)) {
      throw std::runtime_error("Base64Decode: character outside the Base64 alphabet");
    } else if (padding != 0) {
      throw std::runtime_error("Base64Decode: padding in the middle of the text");
    }
    letters.push_back(c);
  }
  if (letters.size() % 4 != 0) {
    throw std::runtime_error("Base64Decode: incomplete text (not a whole number of four-character groups)");
  }
  if (padding > 2) {
    throw std::runtime_error("Base64Decode: too much padding");
  }
  return letters;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  try {
    std::string text;
    // The chain runs in full inside the constructor; the source owns the encoder and the encoder
    // owns the sink, and false asks for no line breaks.
    CryptoPP::StringSource source(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size(), true,
                                  new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
    return text;
  } catch (const CryptoPP::Exception& error) {
    throw std::runtime_error(error.what());
  }
}

std::string Base64Decode(std::string_view text) {
  const std::string letters = CheckedBase64Letters(text);
  try {
    std::string bytes;
    CryptoPP::StringSource source(letters, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(bytes)));
    return bytes;
  } catch (const CryptoPP::Exception& error) {
    throw std::runtime_error(error.what());
  }
}

}  // namespace ZundInstaller
