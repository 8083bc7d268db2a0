// Parsed URLs: parts, writing back, resolving against a base, file paths and escaping.
// URLs are 8-bit text (UTF-8 outside ASCII).
#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/string.h"

namespace tool {

class url {
public:
  url() = default;
  explicit url(chars text) { parse(text); }
  explicit url(const char* text) { parse(chars::from_cstr(text)); }

  bool parse(chars text);

  string src;
  string scheme;
  bool has_authority = false;
  string host;
  int port = 0;
  int default_port = 0;
  string path;
  string anchor;
  string query;
  string username;
  string password;

  bool is_absolute() const;
  bool has_host() const { return host.length() && port != 0; }
  bool is_file() const { return path.length() && (scheme.is_empty() || scheme == "file"); }
  bool is_data() const { return port < 0; }

  string to_string(bool without_scheme_and_host = false, bool without_anchor = false) const;
  string origin() const;
  string path_and_query() const;
  string directory() const;
  string file_name() const;
  string extension() const;

  // Makes a relative URL absolute against a base.
  void resolve(const url& base);

  static string escape(chars text, bool backslash_to_slash = false);
  static string escape(wchars text, bool backslash_to_slash = false);
  static string escape_path(chars text);
  static string escape_component(chars text);
  static string escape_component(wchars text);
  // Percent-decoding; the bytes are UTF-8.
  static ustring unescape(chars text);
  static ustring unescape(wchars text);
  static bool needs_escaping(wchars text);
};

string combine_url(chars base, chars relative);
ustring combine_url(wchars base, wchars relative);
// "file://" URLs to paths (with "/" separators); other text unchanged.
ustring url_to_path(wchars url_text);
string to_file_url(wchars path);
// The decoded contents of a "data:" URL.
bool data_url_bytes(chars url_text, array<unsigned char>& out);

}  // namespace tool
