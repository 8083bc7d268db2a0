// The record of one resource load (documents, style sheets, images, cursors, scripts,
// fonts, raw data) or host request: what is asked, the response as it arrives, and
// completion, announced on the thread of the request's dispatcher.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/foundation/async_dispatch.h"
#include "engine/foundation/dictionary.h"
#include "engine/foundation/event_target.h"
#include "engine/foundation/resource.h"
#include "engine/foundation/string.h"
#include "engine/foundation/weak.h"

namespace html {

class gui_view;
class request;

enum request_data_type : uint32_t {
  data_document = 0,
  data_image = 1,
  data_style = 2,
  data_cursor = 3,
  data_script = 4,
  data_raw = 5,
  data_font = 6,
};

enum request_kind : uint32_t { request_get = 1, request_post = 2, request_pushed = 5 };

// Request state as the request table reports it.
enum request_state : uint32_t { request_pending = 0, request_succeeded = 1, request_failed = 2 };

constexpr uint32_t request_magic = 0xAFEDAFEDu;
constexpr int32_t no_length = int32_t(0x80000000u);

// Links of the progress and completion chains; each holds the next one.
class progress_callback : public tool::resource {
public:
  std::function<void(request*, int received, int total)> fn;
  tool::handle<progress_callback> next;
};
class completion_callback : public tool::resource {
public:
  std::function<void(request*, bool succeeded)> fn;
  tool::handle<completion_callback> next;
};

// The response side: it answers the request that contains it.
class response {
public:
  virtual request* get_request() = 0;

protected:
  virtual ~response() = default;
};

using header_map = tool::dictionary<tool::string, tool::string>;
struct request_param {
  tool::ustring name;
  tool::ustring value;
  friend bool operator==(const request_param& a, const request_param& b) { return a.name == b.name && a.value == b.value; }
};

class request : public tool::resource, public tool::weakable, public response {
public:
  request(const tool::string& url, uint32_t data_type);
  ~request() override;

  request* get_request() override { return this; }

  // A handle from outside the engine is taken only when it points at a live request.
  static request* from_handle(void* h);
  // The data type a URL asks for by its file name: images, style sheets, scripts, else documents.
  static uint32_t data_type_of_url(const tool::string& url);

  // Appends bytes; at most one progress notification is queued at a time.
  void append_data(const unsigned char* bytes, int count);
  // Completes the request: succeeded only for a 2xx status.
  void succeeded(uint32_t status);
  // Completes the request as failed whatever the status.
  void failed(uint32_t status);

  bool is_completed() const { return completed.load() != 0; }
  request_state state() const;
  // 0 when no port was given.
  int port() const { return proxy_port == no_length || proxy_port == int32_t(0x80000001u) ? 0 : proxy_port; }

  uint32_t magic = request_magic;
  tool::async::dispatch* dispatcher = nullptr;
  tool::string url;
  tool::string content_url;
  int32_t total_size = no_length;
  uint32_t data_type;
  uint32_t request_type = request_get;
  tool::array<request_param> params;
  uint32_t started;
  uint32_t ended = 0;
  header_map request_headers;
  header_map response_headers;
  tool::array<unsigned char> data;
  tool::string received_type;
  tool::string received_encoding;
  std::atomic<int32_t> completed{0};
  bool success = false;
  uint32_t status = 0;
  tool::string proxy_host;
  int32_t proxy_port = no_length;
  tool::weak_handle<gui_view> view;
  tool::weak_handle<event_target> owner;
  tool::weak_handle<event_target> initiator;
  tool::handle<completion_callback> on_done;
  tool::handle<progress_callback> on_progress;
  std::atomic<int32_t> progress_posted{0};

private:
  void complete(uint32_t status, bool ok);
  void notify_progress();
  void notify_completion();
};

}  // namespace html
