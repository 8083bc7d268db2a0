/*
 * Maps mark names to bits of a 16-bit mask through one table shared by the whole process, whose
 * indices follow the order names first arrive. Both lookups hold the shared name lock.
 */
#include "engine/dom/names/mark_names.h"

#include <mutex>

#include "engine/foundation/hash_table.h"
#include "engine/foundation/name_lock.h"

namespace html::mark_names {
namespace {

tool::hash_table<tool::string, int>& table() {
  static auto* t = new tool::hash_table<tool::string, int>(32);  // lives until exit
  return *t;
}

// A negative index, as from a failed lookup, and any index from 16 up give 0; index 3 gives
// 0x0008.
uint16_t bit_for_index(int index) { return index >= 0 && index < 16 ? uint16_t(1u << index) : 0; }

}  // namespace

uint16_t bit_of(const tool::string& name) {
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  return bit_for_index(table().get_index(name, true));
}

uint16_t find_bit(const tool::string& name) {
  std::lock_guard<std::recursive_mutex> guard(tool::name_lock());
  return bit_for_index(table().find(name));
}

}  // namespace html::mark_names
