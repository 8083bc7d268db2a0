// A document shown in a view with a script context for it, and small helpers that run
// script text and read values back as text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/dom/tests/dom_fixture.h"
#include "engine/xdomjs/context.h"
#include "engine/xdomjs/js_value.h"
#include "engine/xdomjs/xcontext.h"

namespace qjs::testing {

class script_fixture : public ::testing::Test {
protected:
  void TearDown() override {
    // Nodes and their objects hold each other until the tree is torn down.
    shown.doc->teardown(shown.v.ptr());
  }

  xcontext xc() const { return context_->handle(); }
  JSContext* js_ctx() const { return context_->js_context(); }

  hvalue eval(const char* text) {
    return adopt(JS_Eval(js_ctx(), text, std::strlen(text), "<test>", JS_EVAL_TYPE_GLOBAL));
  }

  std::string text_of(JSValueConst v) {
    const char* s = JS_ToCString(js_ctx(), v);
    std::string out = s ? s : "<no text>";
    JS_FreeCString(js_ctx(), s);
    return out;
  }

  std::string json_of(const hvalue& v) {
    if (v.is_undefined()) return "undefined";
    hvalue json = adopt(JS_JSONStringify(js_ctx(), js(v), JS_UNDEFINED, JS_UNDEFINED));
    return text_of(js(json));
  }

  // Calls the function that `function_text` evaluates to with one argument.
  std::string eval_with(const char* function_text, const hvalue& argument) {
    hvalue f = eval(function_text);
    JSValue argv[1] = {js(argument)};
    hvalue result = adopt(JS_Call(js_ctx(), js(f), JS_UNDEFINED, 1, argv));
    if (result.is_exception()) return "exception: " + pending_exception_message();
    return text_of(js(result));
  }

  std::string type_of(const hvalue& v) { return eval_with("x => typeof x", v); }

  // The message of the pending exception, which is taken; empty when none is pending.
  std::string pending_exception_message() {
    hvalue error = adopt(JS_GetException(js_ctx()));
    if (error.is_null() || error.is_undefined()) return {};
    hvalue message = adopt(JS_GetPropertyStr(js_ctx(), js(error), "message"));
    return text_of(js(message));
  }

  html::testing::shown_document shown;
  tool::handle<context> context_{new context(shown.v.ptr(), shown.doc.ptr())};
};

}  // namespace qjs::testing
