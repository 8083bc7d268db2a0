/*
 * Builds and tears down the behavior that hosts a native window in an element: construction flags
 * the element and joins the view's child windows, while detach clears the owner and undoes both.
 */
#include "engine/foundation/windowed.h"

namespace html {
namespace behavior {

windowed::windowed(gui_view* view, hwnd_t hosted, event_target* host_element, uint32_t mask)
    : window(hosted), element(host_element) {
  subscription = mask;
  set_kind(hosted_window_kind);
  if (element) element->set_hosts_window(true);
  if (view) view->child_windows.push(this);
}

void windowed::detach(gui_view* view, event_target* host_element) {
  set_owner(nullptr);
  if (host_element) host_element->set_hosts_window(false);
  if (view) view->child_windows.remove_value(this);
}

}  // namespace behavior
}  // namespace html
