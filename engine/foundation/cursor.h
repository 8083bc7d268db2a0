// Cursor objects that a mouse-event receiver can ask for by type. The window host gives
// them their system handles; here they carry their type.
#pragma once

#include "engine/foundation/resource.h"

namespace gool {

class cursor : public tool::resource {
public:
  static constexpr int last_stock_type = 16;
  // Cached per type: 0-13 system cursors, 14 and 15 the drag cursors, 16 a cursor without
  // a handle; any other type gives null.
  static cursor* stock(int type);
  int type() const { return type_; }

private:
  explicit cursor(int type) : type_(type) {}
  int type_;
};

}  // namespace gool
