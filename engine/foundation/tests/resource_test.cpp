#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/com_asset.h"
#include "engine/foundation/resource.h"
#include "engine/foundation/weak.h"

namespace tool {
namespace {

struct probe : resource, weakable {
  explicit probe(std::vector<std::string>* log) : log(log) {}
  ~probe() override { log->push_back("destroyed"); }
  void before_destroy() override { log->push_back("before_destroy"); }
  std::vector<std::string>* log;
};

TEST(Handle, FirstHandleOwnsAndLastReleaseFinalizesOnce) {
  std::vector<std::string> log;
  auto* p = new probe(&log);
  EXPECT_EQ(p->ref_count(), 0);
  {
    handle<probe> a(p);
    EXPECT_EQ(p->ref_count(), 1);
    handle<probe> b = a;
    EXPECT_EQ(p->ref_count(), 2);
    b.assign(p);  // own pointer: no count change
    EXPECT_EQ(p->ref_count(), 2);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"before_destroy", "destroyed"}));
}

TEST(Handle, SwapKeepsCounts) {
  std::vector<std::string> log;
  handle<probe> a(new probe(&log)), b(new probe(&log));
  probe* pa = a.ptr();
  probe* pb = b.ptr();
  swap(a, b);
  EXPECT_EQ(a.ptr(), pb);
  EXPECT_EQ(b.ptr(), pa);
  EXPECT_EQ(pa->ref_count(), 1);
  EXPECT_EQ(pb->ref_count(), 1);
}

TEST(Resource, QueryAnswersOnlyForItsTypeName) {
  handle<resource> r(new resource);
  void* out = nullptr;
  EXPECT_TRUE(r->query("[native resource]", &out));
  EXPECT_EQ(out, r.ptr());
  void* untouched = reinterpret_cast<void*>(0x1);
  EXPECT_FALSE(r->query("[native resource", &untouched));
  EXPECT_EQ(untouched, reinterpret_cast<void*>(0x1));
  EXPECT_TRUE(r->is_of_type(nullptr));
  EXPECT_FALSE(r->is_of_type(&out));
}

TEST(WeakHandle, SharesOneProxyAndReadsNullAfterDeath) {
  std::vector<std::string> log;
  handle<probe> strong(new probe(&log));
  weak_handle<probe> w1(strong), w2(strong.ptr());
  ASSERT_EQ(w1.proxy(), w2.proxy());
  weak::proxy* proxy = w1.proxy();
  EXPECT_EQ(proxy->ref_count(), 3);  // the object and two weak handles
  EXPECT_EQ(w1.ptr(), strong.ptr());
  strong.release();
  EXPECT_EQ(w1.ptr(), nullptr);
  EXPECT_EQ(w2.ptr(), nullptr);
  EXPECT_EQ(proxy->ref_count(), 2);
  w1.release();
  EXPECT_EQ(proxy->ref_count(), 1);
}

TEST(WeakHandle, NullObjectGivesEmptyHandle) {
  weak_handle<probe> w((probe*)nullptr);
  EXPECT_TRUE(w.is_empty());
  EXPECT_EQ(w.ptr(), nullptr);
  weak_handle<probe> w2{handle<probe>()};
  EXPECT_TRUE(w2.is_empty());
}

struct com_probe {
  int refs = 1;
  std::vector<std::string>* log;
  void AddRef() { ++refs; log->push_back("AddRef"); }
  void Release() { --refs; log->push_back("Release"); }
};

TEST(ComAsset, ReassigningTheSamePointerReferencesBeforeReleasing) {
  std::vector<std::string> log;
  com_probe p{1, &log};
  com::asset<com_probe> a(&p);
  log.clear();
  a.assign(&p);
  EXPECT_EQ(log, (std::vector<std::string>{"AddRef", "Release"}));
  EXPECT_EQ(p.refs, 2);
  a.release();
  EXPECT_EQ(p.refs, 1);
}

}  // namespace
}  // namespace tool
