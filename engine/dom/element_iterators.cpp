/*
 * Resumable element walks: each next call derives the following element from the one yielded last,
 * kept in current_, while state_ 0 means starting from the root's first element child. The two
 * free functions give the preorder step and the step past a subtree, and both stop at the root.
 * The descendant walks use them; the child walks follow sibling links.
 */
#include "engine/dom/element_iterators.h"

namespace html {

element* next_element_after_subtree(const node* n, const element* root) {
  // Climbing stops on reaching the root, so the walk never leaves it; a node with no parent
  // element also ends it.
  while (n && n != root) {
    element* p = n->parent_element();
    if (!p) return nullptr;
    if (element* sibling = p->next_element_child(n)) return sibling;
    n = p;
  }
  return nullptr;
}

element* next_element_in_preorder(const node* n, const element* root) {
  if (n && n->is_element())
    if (element* child = static_cast<const element*>(n)->first_element_child()) return child;
  return next_element_after_subtree(n, root);
}

bool element_children_iterator::next(tool::handle<element>& out) {
  element* e = state_ == 0 ? (root_ ? root_->first_element_child() : nullptr)
                           : (current_ ? current_->next_element_sibling() : nullptr);
  current_ = e;
  // At the end state_ returns to 0, so a call after the last false starts the walk over.
  state_ = e ? 1 : 0;
  if (e) out = e;
  return e != nullptr;
}

bool element_descendants_iterator::next(tool::handle<element>& out) {
  element* e;
  if (state_ == 0) e = root_ ? root_->first_element_child() : nullptr;
  else if (skip_) e = next_element_after_subtree(current_.ptr(), root_.ptr());
  else e = next_element_in_preorder(current_.ptr(), root_.ptr());
  // A skip request covers only the one step after it was made.
  skip_ = false;
  current_ = e;
  state_ = e ? 1 : 0;
  if (e) out = e;
  return e != nullptr;
}

bool filtered_children_iterator::next(tool::handle<element>& out) {
  element* e = state_ == 0 ? (root_ ? root_->first_element_child() : nullptr)
                           : (current_ ? current_->next_element_sibling() : nullptr);
  for (; e; e = e->next_element_sibling()) {
    if (exclude_ && exclude_(context_, e)) continue;
    if (include_ && !include_(context_, e)) continue;
    break;
  }
  current_ = e;
  state_ = e ? 1 : 0;
  if (e) out = e;
  return e != nullptr;
}

bool matching_descendants_iterator::next(tool::handle<element>& out) {
  // skip_children_ is fixed at construction: when set, nothing inside a match is visited, so
  // nested matches are never yielded.
  element* e;
  if (state_ == 0) e = root_ ? root_->first_element_child() : nullptr;
  else if (skip_children_) e = next_element_after_subtree(current_.ptr(), root_.ptr());
  else e = next_element_in_preorder(current_.ptr(), root_.ptr());
  while (e) {
    // skip_subtree is asked before accepts, so a skipped element is neither yielded nor entered.
    if (matcher_.skip_subtree(context_, e)) {
      e = next_element_after_subtree(e, root_.ptr());
    } else if (matcher_.accepts(context_, e)) {
      break;
    } else {
      e = next_element_in_preorder(e, root_.ptr());
    }
  }
  current_ = e;
  state_ = e ? 1 : 0;
  if (e) out = e;
  return e != nullptr;
}

}  // namespace html
