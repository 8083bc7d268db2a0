/*
 * Smoke tests for the embedded QuickJS engine. Each test gets a fresh runtime and context from the
 * fixture, and the fixture's module loader serves sources from a fixed in-memory map. The tests
 * evaluate a plain script, a module whose import goes through that loader, and two failing inputs
 * whose pending exceptions are fetched and freed. Every value or C string taken from the engine is
 * released by hand before the test ends.
 */
#include <quickjs/quickjs.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

struct runtime_deleter {
  void operator()(JSRuntime* rt) const { JS_FreeRuntime(rt); }
};
struct context_deleter {
  void operator()(JSContext* ctx) const { JS_FreeContext(ctx); }
};

// Modules the loader below can import, by name.
const std::map<std::string, std::string> module_sources = {
    {"math.js", "export function square(x) { return x * x; }"},
};

// Loader callback: compiles the named source without running it and returns the module definition.
// For an unknown name it throws a ReferenceError and returns null, so the importing evaluation
// fails with that error.
JSModuleDef* load_module(JSContext* ctx, const char* name, void*) {
  const auto it = module_sources.find(name);
  if (it == module_sources.end()) {
    JS_ThrowReferenceError(ctx, "module not found: %s", name);
    return nullptr;
  }
  JSValue compiled = JS_Eval(ctx, it->second.c_str(), it->second.size(), name,
                             JS_EVAL_TYPE_MODULE | JS_EVAL_FLAG_COMPILE_ONLY);
  if (JS_IsException(compiled)) return nullptr;
  // The definition stays registered with the context, so the pointer outlives the value released
  // on the next line.
  auto* module = static_cast<JSModuleDef*>(JS_VALUE_GET_PTR(compiled));
  JS_FreeValue(ctx, compiled);
  return module;
}

class quickjs_smoke : public ::testing::Test {
 protected:
  quickjs_smoke() : rt(JS_NewRuntime()), ctx(JS_NewContext(rt.get())) {
    JS_SetModuleLoaderFunc(rt.get(), nullptr, load_module, nullptr);
  }

  // JS_ToCString converts non-strings, so a missing global reads as "undefined"; only a failed
  // conversion gives the placeholder.
  std::string global_string(const char* name) {
    JSValue global = JS_GetGlobalObject(ctx.get());
    JSValue value = JS_GetPropertyStr(ctx.get(), global, name);
    const char* text = JS_ToCString(ctx.get(), value);
    std::string result = text ? text : "<not a string>";
    JS_FreeCString(ctx.get(), text);
    JS_FreeValue(ctx.get(), value);
    JS_FreeValue(ctx.get(), global);
    return result;
  }

  // Runs queued jobs (promise reactions, module evaluation) to the end.
  void drain_jobs() {
    // The loop ends on 0 (no job left) and on a negative result (a job threw); job_ctx is not
    // used.
    JSContext* job_ctx;
    while (JS_ExecutePendingJob(rt.get(), &job_ctx) > 0) {
    }
  }

  // rt is declared before ctx, so ctx is destroyed first and the context is freed before its
  // runtime.
  std::unique_ptr<JSRuntime, runtime_deleter> rt;
  std::unique_ptr<JSContext, context_deleter> ctx;
};

TEST_F(quickjs_smoke, evaluates_a_script) {
  const char* script = "const parts = ['Parvantel', 9]; parts.join(' ') + ' ' + (6 * 7)";
  JSValue result = JS_Eval(ctx.get(), script, std::strlen(script), "<script>", JS_EVAL_TYPE_GLOBAL);
  ASSERT_FALSE(JS_IsException(result));
  const char* text = JS_ToCString(ctx.get(), result);
  EXPECT_STREQ(text, "Parvantel 9 42");
  JS_FreeCString(ctx.get(), text);
  JS_FreeValue(ctx.get(), result);
}

TEST_F(quickjs_smoke, evaluates_a_module_that_imports_another) {
  const char* module = "import { square } from 'math.js'; globalThis.answer = String(square(12));";
  // Evaluating main.js calls load_module for 'math.js'; square(12) is 144, stored as a string so
  // global_string can read it.
  JSValue result = JS_Eval(ctx.get(), module, std::strlen(module), "main.js", JS_EVAL_TYPE_MODULE);
  ASSERT_FALSE(JS_IsException(result));
  JS_FreeValue(ctx.get(), result);
  // The module body may complete only in a queued job, so jobs are drained before the global is
  // read.
  drain_jobs();
  EXPECT_EQ(global_string("answer"), "144");
}

TEST_F(quickjs_smoke, reports_a_syntax_error_and_a_missing_module) {
  const char* bad = "let = ;";
  JSValue result = JS_Eval(ctx.get(), bad, std::strlen(bad), "<bad>", JS_EVAL_TYPE_GLOBAL);
  EXPECT_TRUE(JS_IsException(result));
  // Takes and frees the pending exception so the next evaluation starts without it.
  JS_FreeValue(ctx.get(), JS_GetException(ctx.get()));

  const char* missing = "import 'nowhere.js';";
  result = JS_Eval(ctx.get(), missing, std::strlen(missing), "main.js", JS_EVAL_TYPE_MODULE);
  EXPECT_TRUE(JS_IsException(result));
  JSValue error = JS_GetException(ctx.get());
  const char* text = JS_ToCString(ctx.get(), error);
  // Streaming text prints the actual message if the expected one is not found.
  EXPECT_NE(std::string(text).find("module not found: nowhere.js"), std::string::npos) << text;
  JS_FreeCString(ctx.get(), text);
  JS_FreeValue(ctx.get(), error);
}

}  // namespace
