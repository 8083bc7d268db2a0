// Script objects of documents and elements: made once, kept by the node, bound to it,
// and let go of when the tree is torn down.
#include <gtest/gtest.h>

#include "engine/dom/assertion.h"
#include "engine/xdomjs/dom_objects.h"
#include "engine/xdomjs/runtime.h"
#include "engine/xdomjs/tests/script_fixture.h"

namespace qjs {
namespace {

using html::testing::make;
namespace tag = html::tag;
namespace element_flag = html::element_flag;

// Counts the elements alive, so a test can see that a torn-down tree is freed.
class counted_element : public html::element {
public:
  explicit counted_element(int t) : element(t) { ++alive; }
  ~counted_element() override { --alive; }
  static inline int alive = 0;
};

int js_ref_count(const hvalue& h) {
  return static_cast<JSRefCountHeader*>(JS_VALUE_GET_PTR(js(h)))->ref_count;
}

class ScriptObjectsTest : public testing::script_fixture {
protected:
  tool::handle<html::element> appended(int t) {
    tool::handle<html::element> e = make(t);
    shown.doc->append_child(e.ptr(), nullptr);
    return e;
  }
  void* opaque_of(const hvalue& object) { return JS_GetOpaque(js(object), JS_GetClassID(js(object))); }
};

TEST_F(ScriptObjectsTest, AnElementAskedTwiceAnswersItsOneObjectAndIsCountedOnce) {
  tool::handle<html::element> e = appended(tag::t_div);
  hvalue out;
  EXPECT_FALSE(e->get_script_object(js_ctx(), out));  // never makes one itself
  long count = e->ref_count();

  hvalue first = element_object(xc(), e.ptr());
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(e->ref_count(), count + 1);
  EXPECT_EQ(e->script_object, first);
  EXPECT_EQ(opaque_of(first), static_cast<html::node*>(e.ptr()));
  EXPECT_EQ(JS_GetClassID(js(first)), context::element_class_id());

  hvalue second = element_object(xc(), e.ptr());
  EXPECT_EQ(second, first);
  EXPECT_EQ(e->ref_count(), count + 1);
  EXPECT_EQ(js_ref_count(first), 3);  // the element's, first's and second's

  ASSERT_TRUE(e->get_script_object(js_ctx(), out));
  EXPECT_EQ(out, first);
  hvalue target;  // asked as an event target, as event dispatch does
  html::event_target* as_target = e.ptr();
  ASSERT_TRUE(as_target->target_script_object(js_ctx(), target));
  EXPECT_EQ(target, first);
  EXPECT_EQ(js_ref_count(first), 5);
}

TEST_F(ScriptObjectsTest, ATreeRootGetsANewObjectEachTimeAndKeepsNone) {
  tool::handle<html::document_fragment> fragment(new html::document_fragment());
  long count = fragment->ref_count();
  {
    hvalue first = element_object(xc(), fragment.ptr());
    hvalue second = element_object(xc(), fragment.ptr());
    ASSERT_TRUE(first.is_object());
    ASSERT_TRUE(second.is_object());
    EXPECT_NE(first, second);
    EXPECT_TRUE(fragment->script_object.is_empty());
    EXPECT_EQ(js_ref_count(first), 1);  // the caller holds the only reference
    EXPECT_EQ(fragment->ref_count(), count + 2);
    hvalue out;
    EXPECT_FALSE(fragment->get_script_object(js_ctx(), out));
  }
  EXPECT_EQ(fragment->ref_count(), count);  // each object let go of its reference
}

TEST_F(ScriptObjectsTest, ADocumentGetsItsObjectOnlyOnceShownInAView) {
  tool::handle<html::document> d(new html::document());
  EXPECT_TRUE(document_object(xc(), d.ptr()).is_empty());
  EXPECT_TRUE(element_object(xc(), d.ptr()).is_empty());
  EXPECT_TRUE(d->script_object.is_empty());

  d->set_view(shown.v.ptr());
  hvalue object = document_object(xc(), d.ptr());
  ASSERT_TRUE(object.is_object());
  EXPECT_EQ(JS_GetClassID(js(object)), context::document_class_id());
  EXPECT_EQ(d->script_object, object);  // a document keeps its object, tree root or not
  EXPECT_EQ(element_object(xc(), d.ptr()), object);
  EXPECT_EQ(opaque_of(object), static_cast<html::node*>(d.ptr()));

  d->teardown(shown.v.ptr());
  d->set_view(nullptr);
}

TEST_F(ScriptObjectsTest, ANodeBeingTornDownGetsNoObjectButKeepsTheOneItHas) {
  tool::handle<html::element> fresh = appended(tag::t_div);
  tool::handle<html::element> bound = appended(tag::t_span);
  hvalue existing = element_object(xc(), bound.ptr());
  long count = fresh->ref_count();
  fresh->flags |= element_flag::tearing_down;
  bound->flags |= element_flag::tearing_down;
  shown.doc->flags |= element_flag::tearing_down;

  EXPECT_TRUE(element_object(xc(), fresh.ptr()).is_empty());
  EXPECT_TRUE(fresh->script_object.is_empty());
  EXPECT_EQ(fresh->ref_count(), count);
  EXPECT_TRUE(fresh->style->is_null());  // nothing resolved for it either
  EXPECT_EQ(element_object(xc(), bound.ptr()), existing);
  EXPECT_TRUE(document_object(xc(), shown.doc.ptr()).is_empty());

  fresh->flags &= ~element_flag::tearing_down;
  bound->flags &= ~element_flag::tearing_down;
  shown.doc->flags &= ~element_flag::tearing_down;
}

TEST_F(ScriptObjectsTest, NullNodesAnswerTheScriptNullNotTheEmptyValue) {
  hvalue e = element_object(xc(), nullptr);
  hvalue d = document_object(xc(), nullptr);
  hvalue adopted = element_object_adopt(xc(), nullptr);
  for (const hvalue* v : {&e, &d, &adopted}) {
    EXPECT_TRUE(v->is_null());
    EXPECT_FALSE(v->is_empty());
  }
}

TEST_F(ScriptObjectsTest, AdoptingConsumesTheCallersReference) {
  tool::handle<html::element> e = appended(tag::t_p);
  long count = e->ref_count();
  e->add_ref();  // the caller's reference, handed over
  hvalue object = element_object_adopt(xc(), e.ptr());
  ASSERT_TRUE(object.is_object());
  EXPECT_EQ(e->ref_count(), count + 1);  // only the object's remains
}

TEST_F(ScriptObjectsTest, MakingAnObjectResolvesTheElementsStyleForTheView) {
  tool::handle<html::element> parent = appended(tag::t_div);
  tool::handle<html::element> child = make(tag::t_span);
  parent->append_child(child.ptr(), nullptr);
  parent->state.low |= html::state::rtl;
  tool::handle<html::element> loose = make(tag::t_div);  // in no document

  element_object(xc(), child.ptr());
  element_object(xc(), loose.ptr());

  EXPECT_EQ(child->style.ptr(), html::style::initial_style());
  EXPECT_EQ(child->computed_style.ptr(), html::style::initial_style());
  EXPECT_EQ(child->prev_style.ptr(), html::style::initial_style());
  EXPECT_EQ(child->transition_base.ptr(), html::style::initial_style());
  EXPECT_EQ(parent->style.ptr(), html::style::initial_style());  // parents first
  EXPECT_TRUE(child->state.low & html::state::ready);
  EXPECT_TRUE(child->state.low & html::state::rtl);  // taken from the parent
  EXPECT_FALSE(child->flags & element_flag::resolving_style);
  EXPECT_EQ(shown.doc->style.ptr(), html::style::initial_style());  // up to the root
  EXPECT_FALSE(shown.doc->state.low & html::state::ready);  // documents are not marked
  EXPECT_TRUE(loose->style->is_null());  // no document: nothing to resolve against
  EXPECT_EQ(html::style::initial_style()->display_kind(), html::display_inline);
  EXPECT_TRUE(html::style::initial_style()->is_rendered());

  loose->teardown(nullptr);
}

TEST_F(ScriptObjectsTest, ProvideStyleAnswersAResolvedStyleAsItIs) {
  tool::handle<html::element> e = appended(tag::t_div);
  tool::handle<html::style> own = html::testing::block_style();
  e->style = own;
  e->computed_style = own;
  EXPECT_EQ(e->provide_style(shown.v.ptr(), nullptr), own.ptr());
  // Dropped styles are resolved again on the next request.
  e->drop_styles();
  EXPECT_EQ(e->provide_style(shown.v.ptr(), nullptr), html::style::initial_style());
  e->drop_styles();
  EXPECT_EQ(e->provide_style(shown.v.ptr(), nullptr), html::style::initial_style());  // unchanged
  // A resolution that replaces one style by another needs change handling not built yet.
  e->prev_style = own;
  e->drop_styles();
  EXPECT_THROW(e->provide_style(shown.v.ptr(), nullptr), html::engine_assertion);
  EXPECT_TRUE(e->style->is_null());  // the element keeps what it had
  EXPECT_FALSE(e->flags & element_flag::resolving_style);
}

TEST_F(ScriptObjectsTest, ElementsGetBackTheirObjectsThroughToJs) {
  tool::handle<html::element> e = appended(tag::t_div);
  tool::value v;
  v.set_resource(e.ptr());
  hvalue converted = xc().to_js(v);
  EXPECT_EQ(converted, element_object(xc(), e.ptr()));
}

TEST_F(ScriptObjectsTest, ATornDownTreeFreesItsNodesAndObjects) {
  counted_element::alive = 0;
  {
    tool::handle<html::element> outer(new counted_element(tag::t_div));
    tool::handle<html::element> inner(new counted_element(tag::t_span));
    shown.doc->append_child(outer.ptr(), nullptr);
    outer->append_child(inner.ptr(), nullptr);
    outer->append_child(html::testing::make_text(u"text").ptr(), nullptr);
    hvalue doc_object = document_object(xc(), shown.doc.ptr());
    element_object(xc(), outer.ptr());
    // Script keeps the inner element's object in a global beyond the tree's teardown.
    hvalue global = adopt(JS_GetGlobalObject(js_ctx()));
    xc().set_property(current_runtime().atom_by_name("kept"), global, element_object(xc(), inner.ptr()));
  }
  EXPECT_EQ(counted_element::alive, 2);  // each held by its object and the document
  shown.doc->teardown(shown.v.ptr());
  shown.doc->remove_all_children(nullptr);
  EXPECT_EQ(counted_element::alive, 1);  // the script global still holds the inner one
  EXPECT_EQ(eval_with("() => typeof kept", hvalue()), "object");
  context_.release();  // its global object goes, and with it the last reference
  JS_RunGC(current_runtime().runtime());  // the context's objects refer to each other
  EXPECT_EQ(counted_element::alive, 0);
  EXPECT_TRUE(shown.doc->script_object.is_empty());
}

TEST_F(ScriptObjectsTest, AnElementHeldOnlyByItsObjectSurvivesItsOwnTeardown) {
  counted_element::alive = 0;
  html::element* e = new counted_element(tag::t_div);
  e->add_ref();
  element_object(xc(), e);
  e->release();  // now only the object holds it
  EXPECT_EQ(counted_element::alive, 1);
  e->teardown(nullptr);  // frees the object, whose finalizer lets go of the element
  EXPECT_EQ(counted_element::alive, 0);
}

}  // namespace
}  // namespace qjs
