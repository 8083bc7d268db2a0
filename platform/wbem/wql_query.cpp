/*
 * Parses the small WQL subset in a single pass of a Scanner, which holds a borrowed view of the
 * text and a cursor. ParseWql calls the scanner in a fixed order: SELECT, then either * or a list
 * of names, then FROM, a class name, an optional WHERE name = literal, and finally the end of the
 * text. Each scanner method skips blanks first, so whitespace may appear between any two tokens. A
 * failed step anywhere returns nullopt, so no partly filled query is ever returned.
 */
#include "platform/wbem/wql_query.h"

#include "platform/machine/text.h"

namespace pv::platform::wbem {
namespace {

class Scanner {
 public:
  // Only a view is kept, so the text must outlive the scanner; in ParseWql it does.
  explicit Scanner(std::u16string_view text) : text_(text) {}

  void SkipBlanks() {
    // Only space, tab, CR and LF count as blanks.
    while (at_ < text_.size() && (text_[at_] == u' ' || text_[at_] == u'\t' || text_[at_] == u'\r' ||
                                  text_[at_] == u'\n')) {
      ++at_;
    }
  }
  bool AtEnd() {
    SkipBlanks();
    return at_ == text_.size();
  }
  // On a miss, the cursor stays just past the skipped blanks, which is harmless because every
  // reader skips blanks again.
  bool Take(char16_t symbol) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == symbol) {
      ++at_;
      return true;
    }
    return false;
  }
  // A name: letters, digits and underscores, not starting with a digit.
  std::optional<std::u16string> Name() {
    SkipBlanks();
    const auto start = at_;
    while (at_ < text_.size() && IsNameUnit(text_[at_], at_ == start)) ++at_;
    if (at_ == start) return std::nullopt;
    return std::u16string(text_.substr(start, at_ - start));
  }
  // The keyword must be a whole name, so "SELECTX" fails, and matching ignores case. The cursor is
  // restored on a mismatch, so a failed WHERE test leaves the word for AtEnd to reject.
  bool Keyword(std::u16string_view keyword) {
    const auto saved = at_;
    const auto name = Name();
    if (name && EqualsIgnoreCase(*name, keyword)) return true;
    at_ = saved;
    return false;
  }
  // 'text', "text" or a decimal number.
  std::optional<std::u16string> Literal() {
    SkipBlanks();
    if (at_ == text_.size()) return std::nullopt;
    const char16_t quote = text_[at_];
    if (quote == u'\'' || quote == u'"') {
      // There is no escape: the literal ends at the next quote of the same kind, while the other
      // kind of quote inside it is plain text.
      const auto end = text_.find(quote, at_ + 1);
      if (end == std::u16string_view::npos) return std::nullopt;
      std::u16string value(text_.substr(at_ + 1, end - at_ - 1));
      at_ = end + 1;
      return value;
    }
    const auto start = at_;
    while (at_ < text_.size() && text_[at_] >= u'0' && text_[at_] <= u'9') ++at_;
    if (at_ == start) return std::nullopt;
    return std::u16string(text_.substr(start, at_ - start));
  }

 private:
  static bool IsNameUnit(char16_t unit, bool first) {
    const bool letter = (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || unit == u'_';
    return letter || (!first && unit >= u'0' && unit <= u'9');
  }

  std::u16string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<WqlQuery> ParseWql(std::u16string_view text) {
  Scanner scanner(text);
  WqlQuery query;
  if (!scanner.Keyword(u"SELECT")) return std::nullopt;
  // The do-while needs at least one name, so "SELECT FROM x" fails.
  if (!scanner.Take(u'*')) {
    do {
      auto property = scanner.Name();
      if (!property) return std::nullopt;
      query.properties.push_back(std::move(*property));
    } while (scanner.Take(u','));
  }
  if (!scanner.Keyword(u"FROM")) return std::nullopt;
  auto class_name = scanner.Name();
  if (!class_name) return std::nullopt;
  query.class_name = std::move(*class_name);
  // Without WHERE, Keyword has restored the cursor and the query has no condition.
  if (scanner.Keyword(u"WHERE")) {
    auto property = scanner.Name();
    if (!property || !scanner.Take(u'=')) return std::nullopt;
    auto value = scanner.Literal();
    if (!value) return std::nullopt;
    query.where = WqlQuery::Condition{std::move(*property), std::move(*value)};
  }
  // Trailing text such as "SELECT * FROM A B" makes the whole query invalid.
  if (!scanner.AtEnd()) return std::nullopt;
  return query;
}

}  // namespace pv::platform::wbem
