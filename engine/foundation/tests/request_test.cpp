/*
 * Checks the request record: its initial fields, handle lookup, the data type guessed from the
 * URL, how the HTTP status decides success, and how progress and completion callbacks are posted.
 * Callbacks run only when the request has a dispatcher and that dispatcher's queue is drained with
 * run_pending, whose return value counts the functions run. Each dispatcher test drains the queue
 * once before starting, so leftovers from earlier tests do not change the counts.
 */
#include <gtest/gtest.h>

#include "engine/foundation/request.h"

namespace html {
namespace {

// Collects each progress pair and completion flag in delivery order. The lambdas capture this, so
// the recorder must outlive any queued callback.
struct recorder {
  std::vector<std::pair<int, int>> progress;
  std::vector<bool> done;
  void wire(request& rq) {
    rq.on_progress = new progress_callback();
    rq.on_progress->fn = [this](request*, int received, int total) { progress.push_back({received, total}); };
    rq.on_done = new completion_callback();
    rq.on_done->fn = [this](request*, bool ok) { done.push_back(ok); };
  }
};

TEST(Request, FreshRecord) {
  tool::handle<request> rq(new request(tool::string("http://host.test/page.htm"), data_document));
  EXPECT_EQ(rq->magic, request_magic);
  EXPECT_EQ(rq->request_type, uint32_t(request_get));
  EXPECT_EQ(rq->total_size, no_length);
  EXPECT_EQ(rq->state(), request_pending);
  EXPECT_EQ(rq->get_request(), rq.ptr());
  // from_handle returns the request only for a pointer to a live request; an arbitrary address or
  // a pointer to other data gives null.
  EXPECT_EQ(request::from_handle(rq.ptr()), rq.ptr());
  EXPECT_EQ(request::from_handle(reinterpret_cast<void*>(1000)), nullptr);
  int not_a_request = 0;
  EXPECT_EQ(request::from_handle(&not_a_request), nullptr);
  // Both port values with the top bit set read as port 0, while 8080 is returned as is.
  for (int32_t port : {int32_t(0x80000000u), int32_t(0x80000001u)}) {
    rq->proxy_port = port;
    EXPECT_EQ(rq->port(), 0);
  }
  rq->proxy_port = 8080;
  EXPECT_EQ(rq->port(), 8080);
}

TEST(Request, DataTypeFromTheFileName) {
  struct row {
    const char* url;
    uint32_t type;
  };
  // Extensions match without regard to case, and a query or fragment is ignored. A name with no
  // dot, even "css", counts as a document.
  const row cases[] = {
      {"a/b.PNG", data_image}, {"x.gif", data_image}, {"x.jpg?v=2", data_image}, {"x.jpeg#top", data_image},
      {"s.css", data_style},   {"m.js", data_script}, {"m.tis", data_script},    {"page.htm", data_document},
      {"noext", data_document}, {"css", data_document},
  };
  for (const row& c : cases) EXPECT_EQ(request::data_type_of_url(tool::string(c.url)), c.type) << c.url;
}

TEST(Request, CompletionStatusRange) {
  struct row {
    uint32_t status;
    bool ok;
  };
  // Only statuses 200 through 299 count as success, and failed marks the request failed even when
  // given 200.
  for (row c : {row{200, true}, row{299, true}, row{199, false}, row{300, false}, row{404, false}}) {
    tool::handle<request> rq(new request(tool::string("u"), data_raw));
    rq->succeeded(c.status);
    EXPECT_TRUE(rq->is_completed());
    EXPECT_EQ(rq->success, c.ok) << c.status;
    EXPECT_EQ(rq->status, c.status);
    EXPECT_EQ(rq->state(), c.ok ? request_succeeded : request_failed);
  }
  tool::handle<request> rq(new request(tool::string("u"), data_raw));
  rq->failed(200);
  EXPECT_EQ(rq->state(), request_failed);
}

TEST(Request, WithoutDispatcherNothingIsPosted) {
  tool::handle<request> rq(new request(tool::string("u"), data_raw));
  recorder r;
  r.wire(*rq);
  const unsigned char bytes[] = {'a', 'b'};
  rq->append_data(bytes, 2);
  rq->succeeded(200);
  EXPECT_EQ(rq->data.length(), 2);
  EXPECT_TRUE(r.progress.empty());
  EXPECT_TRUE(r.done.empty());
  // With no dispatcher the bytes are still appended but no callback is queued, so the test's
  // handle is the only reference.
  EXPECT_EQ(rq->ref_count(), 1);  // no queued function holds it
}

TEST(Request, ProgressIsQueuedOnceAndCompletionRunsOnTheDispatcher) {
  tool::async::dispatch* d = tool::async::dispatch::current(true);
  d->run_pending();
  tool::handle<request> rq(new request(tool::string("u"), data_raw));
  rq->dispatcher = d;
  rq->total_size = 10;
  recorder r;
  r.wire(*rq);
  const unsigned char bytes[] = {1, 2, 3, 4};
  rq->append_data(bytes, 4);
  rq->append_data(bytes, 2);
  // Two appends before draining queue one progress call, which reports all bytes received so far,
  // 4 + 2 = 6 of 10. progress_posted drops back to 0 once that call has run, so the next append
  // can queue again.
  EXPECT_EQ(d->run_pending(), 1);
  ASSERT_EQ(r.progress.size(), 1u);
  EXPECT_EQ(r.progress[0], std::make_pair(6, 10));
  EXPECT_EQ(rq->progress_posted.load(), 0);

  rq->total_size = no_length;
  rq->append_data(bytes, 1);
  rq->failed(500);
  // One progress call and one completion are queued. Received is now 7, the unknown length is
  // passed as 0, and failed(500) delivers false; after both have run, the queued functions no
  // longer hold the request.
  EXPECT_EQ(d->run_pending(), 2);
  EXPECT_EQ(r.progress.back(), std::make_pair(7, 0));  // no length given reads as 0
  ASSERT_EQ(r.done.size(), 1u);
  EXPECT_FALSE(r.done[0]);
  EXPECT_EQ(rq->ref_count(), 1);
}

TEST(Request, ProgressChainAndLateListener) {
  tool::async::dispatch* d = tool::async::dispatch::current(true);
  d->run_pending();
  tool::handle<request> rq(new request(tool::string("u"), data_raw));
  rq->dispatcher = d;
  const unsigned char byte = 1;
  // Without on_progress, appending queues nothing.
  rq->append_data(&byte, 1);  // nobody listens yet
  EXPECT_EQ(d->run_pending(), 0);
  int first = 0, second = 0;
  rq->on_progress = new progress_callback();
  rq->on_progress->fn = [&](request*, int, int) { ++first; };
  // Callbacks are chained through next, and one posted progress call runs each of them.
  rq->on_progress->next = new progress_callback();
  rq->on_progress->next->fn = [&](request*, int, int) { ++second; };
  rq->append_data(&byte, 1);
  d->run_pending();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace html
