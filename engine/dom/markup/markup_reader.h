// The markup reader: turns the tokenizer's tokens into items for the tree builder (start
// element with attributes, end element, text, comment). It adds the end of void elements,
// reads the content of raw-text elements and skips what builds no node (errors, CDATA,
// processing instructions, DOCTYPE, ENTITY declarations).
#pragma once

#include "engine/dom/markup/markup_attributes.h"
#include "engine/dom/markup/markup_scanner.h"

namespace html {

class markup_reader {
public:
  enum item_kind : int { item_start_element = 0, item_end_element = 1, item_text = 2, item_comment = 3 };

  markup_reader(istream& input, markup_scanner::entity_resolver resolver,
                markup_scanner::entity_declaration declare);

  // False at the end of the input (and on every call after it); else the next item. Each
  // call resumes after the previous item.
  bool next(int& kind);

  // Start and end elements: the tag id.
  int tag_id() const { return tag_ == -1 || tag_ == -2 ? 0 : tag_; }
  // Start elements: the attributes, whether the tag closed itself with "/>", and the line
  // of the '>' that closed the start tag.
  const markup_attributes& attributes() const { return attributes_; }
  bool self_closing() const { return self_closing_; }
  int line() const { return line_; }
  // Text and comments: valid until the next call.
  tool::wchars text() const { return text_; }

  // The selection markers and text offsets are asked of the scanner after each item.
  markup_scanner& scanner() { return scanner_; }

private:
  enum resume_point { at_main_loop, after_start_element, after_raw_text, after_self_closing, finished };

  bool main_loop(int& kind);
  bool read_start_tag(int& kind);
  bool after_start(int& kind);
  void set_attribute();

  resume_point resume_ = at_main_loop;
  int last_token_ = markup_scanner::tt_end_of_input;
  markup_scanner scanner_;
  markup_attributes attributes_;
  int tag_ = -1;
  bool self_closing_ = false;
  tool::wchars text_;
  tool::ustring raw_end_tag_;
  int line_ = int(0x80000000);
};

}  // namespace html
