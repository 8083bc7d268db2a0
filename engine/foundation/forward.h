// Forward declarations of the foundation's types, for headers that only pass them on.
#pragma once

#include <cstdint>

namespace tool {
// Each name is declared only, so a header may hold pointers or references without the full
// definition.
class resource;
class ext_resource;
class weakable;
template <typename T> class handle;
template <typename T> class weak_handle;
// slice is declared as a struct and the containers as classes; a forward declaration should use
// the same class key as the definition.
template <typename T> struct slice;
template <typename T> class array;
template <typename K, typename V> class hash_table;
// dictionary takes a compile-time int besides its key and value types.
template <typename K, typename V, int N> class dictionary;
// The aliases below let headers name 8-bit and UTF-16 strings without the string header.
template <typename C> class string_t;
using string = string_t<char>;
using ustring = string_t<char16_t>;
class value;
class array_value;
class function_value;
class object_proxy;
class date_time;
class url;
class symbol;
class resource_archive;
class native_functor_holder;
}  // namespace tool

namespace gool {
struct color_v;
}

namespace html {
class gui_view;
struct engine_api;
class event_target;
class event;
class event_mouse;
class event_key;
class event_behavior;
class event_handler;
class ctl;
class ext_ctl;
class request;
class view_debug_output;
}
