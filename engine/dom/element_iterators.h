// Walks over element children and descendants that resume where they stopped. Text and
// comment children are skipped; no walk ever leaves its root.
#pragma once

#include "engine/dom/element.h"

namespace html {

// The next element sibling of the node, else of its nearest ancestor below the root
// that has one; null at the root.
element* next_element_after_subtree(const node* n, const element* root);
// The node's first element child, else next_element_after_subtree.
element* next_element_in_preorder(const node* n, const element* root);

class element_children_iterator {
public:
  explicit element_children_iterator(element* root) : root_(root) {}
  bool next(tool::handle<element>& out);

private:
  tool::handle<element> root_, current_;
  int state_ = 0;
};

class element_descendants_iterator {
public:
  explicit element_descendants_iterator(element* root) : root_(root) {}
  bool next(tool::handle<element>& out);
  // The next call does not enter the children of the element yielded last.
  void skip_children() { skip_ = true; }

private:
  tool::handle<element> root_, current_;
  int state_ = 0;
  bool skip_ = false;
};

// Element children of the root accepted by the include predicate and not by the
// exclude predicate (each optional).
class filtered_children_iterator {
public:
  using predicate = bool (*)(void* context, element* e);
  filtered_children_iterator(void* context, element* root, predicate include, predicate exclude)
      : context_(context), root_(root), include_(include), exclude_(exclude) {}
  bool next(tool::handle<element>& out);

private:
  void* context_;
  tool::handle<element> root_, current_;
  predicate include_, exclude_;
  int state_ = 0;
};

// What a matching walk asks of each element.
class element_visitor_context {
public:
  virtual ~element_visitor_context() = default;
  virtual bool accepts(void* context, element* e) = 0;
  virtual bool skip_subtree(void* context, element* e) = 0;
};

class matching_descendants_iterator {
public:
  matching_descendants_iterator(void* context, element* root, element_visitor_context& matcher,
                                bool skip_children_of_match)
      : context_(context), root_(root), matcher_(matcher), skip_children_(skip_children_of_match) {}
  bool next(tool::handle<element>& out);

private:
  void* context_;
  tool::handle<element> root_, current_;
  element_visitor_context& matcher_;
  bool skip_children_;
  int state_ = 0;
};

}  // namespace html
