/*
 * Provides the behavior base's default text, method-dispatch and attribute handling, plus a
 * process-wide table from names to behavior factories. Registration and creation share one
 * mutex-guarded table. create_ctl finds the factory under the lock and calls it after releasing
 * the lock.
 */
#include "engine/foundation/ctl.h"

#include <mutex>

#include "engine/foundation/hash_table.h"
#include "engine/foundation/value_text.h"

namespace html {

namespace {

constexpr int value_atom = 30;

struct factory_table {
  std::mutex lock;
  tool::hash_table<tool::string, ctl_factory*> factories{32};
};

factory_table& factories() {
  static factory_table* table = new factory_table();  // lives until exit
  return *table;
}

}  // namespace

bool ctl::get_text(gui_view* view, event_target* element, tool::ustring& out) {
  tool::value v;
  if (!get_value(view, element, v)) return false;
  // An undefined value still answers true, but leaves out unchanged.
  if (!v.is_undefined()) out = tool::to_string(v);
  return true;
}

bool ctl::dispatch_method(gui_view* view, event_target* element, method_params& record) {
  if (record.method == method_script_call) {
    auto& call = static_cast<script_call_method_params&>(record);
    return on_script_call(view, element, call.name, call.argv, call.argc, call.result);
  }
  return on_method_call(view, element, record);
}

void ctl::on_attribute_change(gui_view* view, event_target* element, int atom) {
  // Only atom 30 on a present element is handled; its text always arrives as a string value.
  if (atom != value_atom || !element) return;
  set_value(view, element, tool::value::make_string(element->attribute_text(atom)));
}

void register_ctl_factory(ctl_factory* factory) {
  if (!factory || !factory->name()) return;
  factory_table& t = factories();
  std::lock_guard<std::mutex> guard(t.lock);
  *t.factories.get_or_add(tool::string(factory->name())) = factory;
}

ctl* create_ctl(const char* name, event_target* element) {
  if (!name) return nullptr;
  factory_table& t = factories();
  ctl_factory* factory = nullptr;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    // The lock is released before create runs, so a factory may itself register or create
    // behaviors.
    if (!t.factories.get(tool::string(name), factory)) return nullptr;
  }
  return factory->create(element);
}

}  // namespace html
