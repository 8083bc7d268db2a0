#include "engine/foundation/cursor.h"

#include <mutex>

namespace gool {

// Builds each stock cursor once, on first request, under a mutex; types outside 0..16 get null.
cursor* cursor::stock(int type) {
  if (type < 0 || type > last_stock_type) return nullptr;
  static tool::handle<cursor> cache[last_stock_type + 1];
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (!cache[type]) cache[type] = new cursor(type);
  return cache[type].ptr();
}

}  // namespace gool
