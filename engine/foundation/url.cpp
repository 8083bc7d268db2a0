/*
 * Turns URL text into its parts and writes those parts back out. Escaping and unescaping are built
 * on two byte helpers, escape_with and percent_decode. parse fills the fields from scratch on each
 * call, and then is_absolute, origin, to_string and resolve read only those fields. The free
 * functions at the end tie the url type to file paths and "data:" URLs: combine_url parses both
 * texts and resolves the relative one against the base, and data_url_bytes decodes the body after
 * the first comma.
 */
#include "engine/foundation/url.h"

#include <cctype>
#include <cstring>

#include "engine/foundation/system_paths.h"
#include "engine/foundation/text_scan.h"
#include "engine/foundation/wildcard.h"

namespace tool {
namespace {

struct known_scheme {
  const char* name;
  int port;
};
const known_scheme schemes[] = {{"ftp", 21},    {"gopher", 70}, {"http", 80}, {"https", 443},
                                {"socks", 1080}, {"svn", 3690},  {"data", -1}};

// An unknown scheme gives 0, which means there is no default port. "data" gives -1, and parse and
// is_absolute treat a port below zero as a data URL.
int scheme_port(const string& s) {
  for (const known_scheme& k : schemes)
    if (s == k.name) return k.port;
  return 0;
}

// Copies the slice into a string so the wildcard matcher gets a NUL-terminated buffer. A result of
// 0 from the matcher counts as a match.
bool matches(chars text, const char* pattern) {
  string z(text);
  return wildcard_match(z.c_str(), z.size(), pattern) == 0;
}

string lower(chars s) {
  string out(s);
  out.to_lower();
  return out;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%%" pair yields a single '%'. A '%' followed by two hex digits yields one byte, so "%41"
// gives 'A'. Any other '%', such as "%4" at the end or "%zz", is copied through as it is.
void percent_decode(chars text, array<char>& out) {
  for (size_t i = 0; i < text.length; ++i) {
    char c = text.start[i];
    if (c == '%' && i + 1 < text.length && text.start[i + 1] == '%') {
      out.push('%');
      ++i;
    } else if (c == '%' && i + 2 < text.length && hex(text.start[i + 1]) >= 0 && hex(text.start[i + 2]) >= 0) {
      out.push(char(hex(text.start[i + 1]) << 4 | hex(text.start[i + 2])));
      i += 2;
    } else {
      out.push(c);
    }
  }
}

// Letters, digits and the characters in keep pass through unchanged. Every other byte becomes "%"
// plus two uppercase hex digits, so a space gives "%20" and byte 0xE9 gives "%E9".
string escape_with(chars text, const char* keep, bool backslash_to_slash) {
  string out;
  static const char digits[] = "0123456789ABCDEF";
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (backslash_to_slash && c == '\\') {
      out.append('/');
    } else if (std::isalnum(c) || (c && std::strchr(keep, c))) {
      out.append(char(c));
    } else {
      out.append('%');
      out.append(digits[c >> 4]);
      out.append(digits[c & 15]);
    }
  }
  return out;
}

}  // namespace

bool url::parse(chars text_in) {
  *this = url();
  src = text_in;
  // Backslashes become '/' before any scanning, so "C:\a\b" is read the same way as "C:/a/b".
  src.replace_char('\\', '/');
  chars text = src.to_slice();
  if (text.starts_with(chars("urn:"))) {
    scheme = "urn";
    path = text.substr(4);
    return true;
  }
  if (text.starts_with(chars("url:"))) text.advance(4);

  chars rest = text;
  size_t n = 0;
  while (n < text.length && (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '+' || text[n] == '-' ||
                             text[n] == '.'))
    ++n;
  bool drive = false;
  // A scheme made of a single character is taken to be a drive letter. The whole text, such as
  // "C:/x", then becomes a file path, and no query split happens for it.
  if (n < text.length && text[n] == ':' && n > 0) {
    if (n == 1) {
      scheme = "file";
      drive = true;
    } else {
      scheme = lower(chars(text.start, n));
      int p = scheme_port(scheme);
      port = default_port = p;
      rest = text.substr(long(n) + 1);
      // For a data URL, everything after "data:" is kept as the path, untouched.
      if (p < 0) {
        path = rest;
        return true;
      }
    }
  }

  chars path_part;
  bool split_query = true;
  if (drive) {
    path_part = text;
    split_query = false;
  } else if (rest.starts_with(chars("//"))) {
    has_authority = true;
    chars after = rest.substr(2);
    if (scheme == "file") {
      split_query = false;
      size_t slashes = 0;
      while (slashes < after.length && after[slashes] == '/') ++slashes;
      if (slashes == 0) {
        path_part = matches(after, "?:/*") ? after : rest;  // a drive path, else a UNC path
      } else if (slashes == 1) {
        // file:///C:/a is the drive path C:/a; file:///usr/x keeps its leading slash.
        chars after_three = after.substr(1);
        path_part = matches(after_three, "?:/*") || matches(after_three, "?:") ? after_three : after;
      } else if (slashes == 3) {
        path_part = after.substr(2);
      } else {
        path_part = after;
      }
    } else {
      // The authority ends at "/", and also at "?" or "#", which belong to the path part.
      size_t end = 0;
      while (end < after.length && after[end] != '/' && after[end] != '?' && after[end] != '#') ++end;
      chars authority(after.start, end);
      int at = authority.last_index_of_char('@');
      if (at >= 0) {
        chars info(authority.start, size_t(at));
        int colon = info.index_of_char(':');
        if (colon >= 0) {
          username = to_utf8(unescape(chars(info.start, size_t(colon))));
          password = to_utf8(unescape(info.substr(colon + 1)));
        } else {
          username = to_utf8(unescape(info));
        }
        authority = authority.substr(at + 1);
      }
      if (authority.length && authority[0] == '[') {
        int close = authority.index_of_char(']');
        host = close > 0 ? chars(authority.start + 1, size_t(close - 1)) : authority.substr(1);
        authority = close > 0 ? authority.substr(close + 1) : chars();
      }
      int colon = authority.index_of_char(':');
      if (colon >= 0) {
        chars digits = authority.substr(colon + 1);
        int p = 0;
        if (to_int(digits, 10, p)) port = p;
        authority = chars(authority.start, size_t(colon));
      }
      if (authority.length) host = authority;
      path_part = after.substr(long(end));
      if (!path_part.length || path_part[0] != '/') {
        if (scheme == "http" || scheme == "https" || scheme == "ftp") path = "/";
        if (!path_part.length) {
          host.to_lower();
          if (port == 0) port = scheme_port(scheme);
          return true;
        }
      }
    }
  } else {
    path_part = rest;
    if (scheme == "file") split_query = false;
  }

  if (split_query) {
    int q = path_part.index_of_char('?');
    if (q >= 0) {
      query = path_part.substr(q + 1);
      path_part = chars(path_part.start, size_t(q));
    }
  }
  int hash = path_part.index_of_char('#');
  if (hash >= 0) {
    anchor = path_part.substr(hash + 1);
    path_part = chars(path_part.start, size_t(hash));
  }
  // An empty path part does not overwrite a "/" that was already supplied above.
  if (path_part.length || path.is_empty()) path = path_part;
  host.to_lower();
  if (port == 0) port = scheme_port(scheme);
  return true;
}

bool url::is_absolute() const {
  // Three cases count as absolute: a file URL with a path, a data URL (port below 0), or any URL
  // that has both a scheme and a host.
  return (scheme == "file" && path.length()) || port < 0 || (scheme.length() && host.length());
}

string url::origin() const {
  string out;
  if (is_absolute()) {
    if (scheme.length()) {
      out += scheme;
      out.append(':');
    }
    if (has_host() || has_authority) out += chars("//");
    out += host;
    // The port is written only when the scheme has a known default and the port differs from it.
    // So "http" with port 8080 gives ":8080", and an unknown scheme never shows its port.
    if (default_port && default_port != port) out += chars::from_cstr(std::to_string(port).insert(0, ":").c_str());
    if (path.length() && path[0] != '/' && host.length()) out.append('/');
  } else if (is_file()) {
    out = "file://";
  } else if (scheme.length()) {
    out += scheme;
    out.append(':');
  }
  return out;
}

string url::path_and_query() const {
  string out = path;
  if (query.length()) {
    out.append('?');
    out += query;
  }
  return out;
}

string url::to_string(bool without_scheme_and_host, bool without_anchor) const {
  string out = without_scheme_and_host ? string() : origin();
  out += path_and_query();
  if (!without_anchor && anchor.length()) {
    out.append('#');
    out += anchor;
  }
  return out;
}

string url::directory() const {
  int slash = path.to_slice().last_index_of_char('/');
  // Keeps the path up to and including its last slash, so "/a/b.png" gives "/a/".
  return slash > 0 ? string(path.c_str(), size_t(slash) + 1) : string();
}

string url::file_name() const {
  int slash = path.to_slice().last_index_of_char('/');
  return slash < 0 ? path : string(path.to_slice().substr(slash + 1));
}

string url::extension() const {
  string name = file_name();
  int dot = name.to_slice().last_index_of_char('.');
  return dot < 0 ? string() : string(name.to_slice().substr(dot + 1));
}

void url::resolve(const url& base) {
  if (is_absolute()) return;
  if (scheme.length() && !(scheme == base.scheme)) return;
  scheme = base.scheme;
  has_authority = base.has_authority;
  // A base with no authority passes on only its scheme and its has_authority flag. The path is
  // then left exactly as it was.
  if (!base.is_absolute() || !base.has_authority) return;
  port = base.port;
  default_port = base.default_port;
  host = base.host;
  if (path.is_empty()) path = base.directory();
  else if (path[0] != '/') path = string::concat(base.directory(), path);
  // Normalise: drop empty and "." segments, ".." removes the previous one.
  chars p = path.to_slice();
  bool leading = p.length && p[0] == '/';
  // A trailing slash is put back only when at least one segment survives, so "/a/.." gives "/"
  // rather than "//".
  bool trailing = p.length >= 2 && p.back() == '/';
  array<chars> kept;
  while (p.length) {
    chars seg = p.chop('/');
    if (!seg.length || seg == chars(".")) continue;
    if (seg == chars("..")) {
      if (kept.length()) kept.pop();
      continue;
    }
    kept.push(seg);
  }
  string out;
  if (leading) out.append('/');
  for (int i = 0; i < kept.length(); ++i) {
    if (i) out.append('/');
    out += kept[i];
  }
  if (trailing && kept.length()) out.append('/');
  path = out;
}

string url::escape(chars text, bool backslash_to_slash) {
  return escape_with(text, "+/:$-_.!*';,?&=@#%[]", backslash_to_slash);
}
string url::escape(wchars text, bool backslash_to_slash) { return escape(to_utf8(text).to_slice(), backslash_to_slash); }
string url::escape_path(chars text) { return escape_with(text, "/:-._~()[]!,", false); }
string url::escape_component(chars text) { return escape_with(text, "-._~", false); }
string url::escape_component(wchars text) { return escape_component(to_utf8(text).to_slice()); }

ustring url::unescape(chars text) {
  array<char> bytes;
  percent_decode(text, bytes);
  return from_utf8(bytes.to_slice());
}
ustring url::unescape(wchars text) { return unescape(to_ansi(text).to_slice()); }

// Works on UTF-16 units, so every non-ASCII character counts as needing escaping. Text starting
// with "data:" never does.
bool url::needs_escaping(wchars text) {
  if (text.starts_with(wchars(u"data:"))) return false;
  static const char16_t keep[] = u"/:$-_.!*';,?&=@#%[]";
  for (char16_t c : text) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && !wchars(keep).contains_char(c)) return true;
  }
  return false;
}

string to_file_url(wchars path) {
  string text = to_utf8(path);
  if (matches(text.to_slice(), "file://*")) return text;
  text.replace_char('\\', '/');
  string escaped = url::escape_path(text.to_slice());
  if (is_relative_path(path)) return escaped;
  return string::concat(string("file://"), escaped);
}

ustring url_to_path(wchars url_text) {
  string text = to_utf8(url_text);
  if (matches(text.to_slice(), "file://*")) return full_path(url::unescape(text.to_slice().substr(7)).to_slice());
  // "home://" names the folder of the running program, which the platform layer gives.
  return ustring(url_text);
}

string combine_url(chars base, chars relative) {
  if (relative.starts_with(chars("data:"))) return string(relative);
  url rel(relative);
  if (rel.is_absolute()) {
    if (rel.scheme == "file" && !relative.starts_with(chars("file"))) return to_file_url(from_utf8(relative).to_slice());
    return string(relative);
  }
  url b(base);
  rel.resolve(b);
  return rel.to_string();
}

ustring combine_url(wchars base, wchars relative) {
  return from_utf8(combine_url(to_utf8(base).to_slice(), to_utf8(relative).to_slice()).to_slice());
}

bool data_url_bytes(chars text, array<unsigned char>& out) {
  if (!text.starts_with(chars("data:"))) return false;
  chars rest = text.substr(5);
  int comma = rest.index_of_char(',');
  if (comma < 0) return false;
  chars header(rest.start, size_t(comma));
  chars body = rest.substr(comma + 1);
  out.clear();
  // A header containing "base64" selects base64 decoding. Both the standard alphabet and the "-"
  // and "_" variants are accepted.
  if (matches(header, "*base64*")) {
    static const auto value_of = [](char c) -> int {
      if (c >= 'A' && c <= 'Z') return c - 'A';
      if (c >= 'a' && c <= 'z') return c - 'a' + 26;
      if (c >= '0' && c <= '9') return c - '0' + 52;
      if (c == '+' || c == '-') return 62;
      if (c == '/' || c == '_') return 63;
      return -1;
    };
    uint32_t acc = 0;
    int bits = 0;
    for (char c : body) {
      int v = value_of(c);
      if (v < 0) continue;  // padding and white space
      // Each character adds six bits, and a byte is taken from the top of those bits once eight
      // are available. Example: "TWE=" decodes to T=19, W=22 and E=4, which gives "Ma", and the
      // '=' is skipped. Older bits shifted past 32 do not matter, because only the low 8 bits of
      // acc >> bits are kept.
      acc = acc << 6 | uint32_t(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out.push(static_cast<unsigned char>(acc >> bits));
      }
    }
    return true;
  }
  array<char> bytes;
  // A body without base64 is percent-decoded byte for byte.
  percent_decode(body, bytes);
  for (char c : bytes) out.push(static_cast<unsigned char>(c));
  return true;
}

}  // namespace tool
