// The counted bodies of array, map and function values, and the object interface of
// script objects held by values.
#pragma once

#include "engine/foundation/dictionary.h"
#include "engine/foundation/value.h"

namespace tool {

class array_value : public resource {
public:
  array<value> items;
};

// The body of maps (empty name) and of function-call values such as rgb(255,0,0);
// positional parameters have an undefined key.
class function_value : public resource {
public:
  ustring name;
  dictionary<value, value, 11> items;

  void insert(const value& key, const value& v) {
    if (key.is_undefined()) items.append_value(v);
    else items.set(key, v);
  }
};

// A script object held by a value. The base answers as an empty object.
class object_proxy : public resource {
public:
  virtual ustring class_name() const { return ustring(u"Object"); }
  virtual int length() const { return 0; }
  virtual value get_by_index(int) const { return value(); }
  virtual bool set_by_index(int, const value&) { return false; }
  virtual value get_by_key(const value&) const { return value(); }
  virtual bool set_by_key(const value&, const value&) { return false; }
  virtual bool native_resource(resource** out) const {
    (void)out;
    return false;
  }
  virtual bool equals(const object_proxy* other) const { return other == this; }
  virtual bool enumerate(const std::function<bool(const value&, const value&)>&) const { return false; }
  // A detached copy made only of ordinary values.
  virtual value plain_value() const { return value(); }
};

// Keyword tables that enum values point at (never owned).
struct keyword_table {
  struct row {
    int code;
    const char* name;
  };
  const char* property;
  const row* rows;
  int count;
  const char* name_of(int code) const {
    for (int i = 0; i < count; ++i)
      if (rows[i].code == code) return rows[i].name;
    return nullptr;
  }
};

}  // namespace tool
