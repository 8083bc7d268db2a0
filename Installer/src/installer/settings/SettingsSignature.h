#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

// The digest that settings signatures cover. Both JSON document types (sorted and
// insertion-ordered) give the same text for the same members.
//
// The canonical text is a stored format: signatures in shipped installers and saved
// files were made over it, so it stays exactly as it is, blind spots included (strings
// are written unquoted and unescaped, "1" and 1 read alike, nulls and nested arrays
// inside arrays vanish, integers keep their low 32 bits, floats are rounded to single
// precision).
namespace ZundInstaller {

// "{" name ":" value-text "," ... "}" with members in ascending byte order of their
// names; null gives "{}". An array or a scalar raises the JSON library's type error, a
// document nested deeper than MaxJsonNesting std::runtime_error.
std::string CanonicalText(const nlohmann::json& object);
std::string CanonicalText(const nlohmann::ordered_json& object);

// SHA-512 of the canonical text as 128 upper-case hexadecimal characters.
std::string DocumentDigest(const nlohmann::json& object);
std::string DocumentDigest(const nlohmann::ordered_json& object);

// The digest of the object as if its top-level member "signature" were absent: what a
// signature covers.
std::string DigestWithoutSignature(const nlohmann::json& object);
std::string DigestWithoutSignature(const nlohmann::ordered_json& object);

}  // namespace ZundInstaller
