/*
 * Tracks one download. Each request registers its address in a live set, so a host handle is only
 * used after a lookup. Data arrives through append_data, and the end comes through succeeded or
 * failed. Progress and completion callbacks are posted to the dispatcher, not called directly.
 * Each post carries a handle that keeps the request alive until the task runs. progress_posted
 * lets at most one progress notification wait in the queue.
 */
#include "engine/foundation/request.h"

#include <mutex>
#include <unordered_set>

#include "engine/foundation/system_paths.h"
#include "engine/foundation/wildcard.h"

namespace html {

namespace {

// Addresses of live requests: a host handle is checked against it before its magic is
// read, so a stale or made-up handle is refused instead of dereferenced.
struct live_requests {
  std::mutex lock;
  std::unordered_set<const void*> set;
};
live_requests& live() {
  // Allocated and never freed, so requests destroyed during process exit still find the set.
  static live_requests* l = new live_requests();  // lives until exit
  return *l;
}

uint32_t now_ms() { return uint32_t(tool::elapsed_milliseconds()); }

}  // namespace

request::request(const tool::string& u, uint32_t type) : url(u), data_type(type), started(now_ms()) {
  std::lock_guard<std::mutex> guard(live().lock);
  live().set.insert(this);
}

request::~request() {
  // Magic is cleared before the request leaves the set, so a lookup racing with destruction fails
  // the magic check.
  magic = 0;
  std::lock_guard<std::mutex> guard(live().lock);
  live().set.erase(this);
}

request* request::from_handle(void* h) {
  // Small integers are refused without taking the lock.
  if (reinterpret_cast<uintptr_t>(h) <= 1000) return nullptr;
  std::lock_guard<std::mutex> guard(live().lock);
  if (!live().set.count(h)) return nullptr;
  auto* rq = static_cast<request*>(h);
  return rq->magic == request_magic ? rq : nullptr;
}

uint32_t request::data_type_of_url(const tool::string& u) {
  tool::chars path = u.to_slice();
  int cut = path.index_of_char('?');
  if (cut >= 0) path = path.sub(0, cut);
  cut = path.index_of_char('#');
  if (cut >= 0) path = path.sub(0, cut);
  tool::string name(path);
  name.to_lower();
  // A wildcard_match result of 0 counts as a match. The name is lowercased with query and fragment
  // cut off, so "PHOTO.JPG?x=1" is an image.
  auto matches = [&](const char* pattern) { return tool::wildcard_match(name.c_str(), name.size(), pattern) == 0; };
  if (matches("*.png") || matches("*.gif") || matches("*.jpg") || matches("*.jpeg")) return data_image;
  if (matches("*.css")) return data_style;
  if (matches("*.tis") || matches("*.js")) return data_script;
  return data_document;
}

request_state request::state() const {
  if (!is_completed()) return request_pending;
  return success ? request_succeeded : request_failed;
}

void request::append_data(const unsigned char* bytes, int count) {
  if (bytes && count > 0) data.push_n(bytes, count);
  // Only the call that flips progress_posted from 0 to 1 posts. Later appends are reported by that
  // pending notification.
  if (!dispatcher || progress_posted.exchange(1) != 0) return;
  tool::handle<request> self(this);
  if (on_progress) dispatcher->post([self] { self->notify_progress(); });
  else progress_posted.store(0);  // nobody to tell: nothing stays queued
}

void request::notify_progress() {
  int total = total_size == no_length ? 0 : total_size;
  // The next handle is read after each callback runs, while the current node is still held.
  for (tool::handle<progress_callback> cb = on_progress; cb;) {
    if (cb->fn) cb->fn(this, data.length(), total);
    tool::handle<progress_callback> next = cb->next;
    cb = next;
  }
  // Cleared only after the callbacks, so data appended meanwhile is reported by the next append.
  progress_posted.exchange(0);
}

// Only codes 200 to 299 count as success.
void request::succeeded(uint32_t code) { complete(code, code >= 200 && code <= 299); }
void request::failed(uint32_t code) { complete(code, false); }

void request::complete(uint32_t code, bool ok) {
  status = code;
  success = ok;
  ended = now_ms();
  // Status, outcome and end time are written before the flag and the posted task, so callbacks see
  // them complete.
  completed.exchange(1);
  if (!dispatcher) return;
  tool::handle<request> self(this);
  dispatcher->post([self] { self->notify_completion(); });
}

void request::notify_completion() {
  for (tool::handle<completion_callback> cb = on_done; cb;) {
    if (cb->fn) cb->fn(this, success);
    tool::handle<completion_callback> next = cb->next;
    cb = next;
  }
}

}  // namespace html
