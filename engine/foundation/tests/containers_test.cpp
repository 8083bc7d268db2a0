/*
 * Checks the engine's array, hash_table, dictionary and ring containers: growth, clamping of bad
 * indices, handle release on shrink, sorting, and index consistency after removals. counted keeps
 * a shared count of live objects. A test can then see exactly how many handle-held objects survive
 * a resize or a release.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/array.h"
#include "engine/foundation/dictionary.h"
#include "engine/foundation/hash_table.h"
#include "engine/foundation/resource.h"
#include "engine/foundation/string.h"

namespace tool {
namespace {

struct counted : resource {
  // The count goes up at construction and down in the destructor, so *alive is always the number
  // of live objects.
  explicit counted(int* alive) : alive(alive) { ++*alive; }
  ~counted() override { --*alive; }
  int* alive;
};

TEST(Array, GrowthFollowsOneAndAHalf) {
  array<int> a;
  a.size(1);
  // A first allocation gets 4 slots, and growing from 4 to 5 multiplies by 1.5 to give 6. A larger
  // request, 10 from 4, is used as it stands.
  EXPECT_EQ(a.capacity(), 4);
  a.size(4);
  a.size(5);
  EXPECT_EQ(a.capacity(), 6);
  array<int> b;
  b.size(4);
  b.size(10);
  EXPECT_EQ(b.capacity(), 10);
}

TEST(Array, ShrinkingHandlesReleasesExactlyTheDroppedOnes) {
  int alive = 0;
  array<handle<counted>> a;
  for (int i = 0; i < 6; ++i) a.push(new counted(&alive));
  int cap = a.capacity();
  // Shrinking drops the four tail handles but keeps the block, so the capacity is unchanged.
  a.size(2);
  EXPECT_EQ(alive, 2);
  EXPECT_EQ(a.capacity(), cap);
  // release_data frees the remaining handles as well.
  a.release_data();
  EXPECT_EQ(alive, 0);
}

TEST(Array, InsertRemoveAndBounds) {
  array<int> a;
  for (int v : {1, 2, 3}) a.push(v);
  // insert clamps its index, so -5 becomes 0 and 100 becomes the end (4); each call returns where
  // the element went.
  EXPECT_EQ(a.insert(-5, 0), 0);
  EXPECT_EQ(a.insert(100, 9), 4);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 1, 2, 3, 9}));
  // A count that runs past the end removes only the elements that are there.
  a.remove(2, 100);
  EXPECT_EQ(a.length(), 2);
  EXPECT_EQ(a.at(-1), 0);
  // Reading out of range returns the shared default element.
  EXPECT_EQ(&a.at(a.length()), &array<int>::default_element());
  EXPECT_EQ(a.remove_at(0), 0);
  EXPECT_TRUE(a.remove_value(1));
  EXPECT_FALSE(a.remove_value(1));
  EXPECT_EQ(a.pop(), 0);  // empty now: a default element
  array<char> text;
  text.push_n("abcd", 4);  // a full block still reads as a C string
  EXPECT_STREQ(text.head(), "abcd");
}

TEST(Array, PushingOwnElementIsSafeAcrossGrowth) {
  array<string> a;
  a.push("first");
  // a[0] refers into the block that growth reallocates, and the last element must still be a
  // correct copy.
  for (int i = 0; i < 20; ++i) a.push(a[0]);
  EXPECT_STREQ(a.last().c_str(), "first");
}

TEST(Array, SortSmallAndLargeRanges) {
  for (int n : {9, 10, 257}) {
    array<int> a;
    // (i*7919)%1000 spreads the values out of order, and 9, 10 and 257 elements cover short and
    // longer ranges; the comparator returns a negative, zero or positive difference.
    for (int i = 0; i < n; ++i) a.push((i * 7919) % 1000);
    a.sort([](int x, int y) { return x - y; });
    for (int i = 1; i < n; ++i) ASSERT_LE(a[i - 1], a[i]) << n;
  }
}

TEST(Array, FindLastSurvivesAPredicateThatEmptiesTheArray) {
  int alive = 0;
  array<handle<counted>> a;
  for (int i = 0; i < 4; ++i) a.push(new counted(&alive));
  int visits = 0;
  bool found = a.find_last([&](const handle<counted>&) {
    ++visits;
    a.size(1);  // shrinks under the walk
    return false;
  });
  EXPECT_FALSE(found);
  EXPECT_EQ(visits, 2);  // the last one, then the current last after shrinking
  EXPECT_EQ(alive, 1);
}

TEST(HashTable, GrowthAndRemovalKeepIndicesInStep) {
  // Starting from 32 slots, 500 insertions force repeated growth.
  hash_table<string, int> table(32);
  std::vector<string> keys;
  for (int i = 0; i < 500; ++i) {
    keys.push_back(string(("key-" + std::to_string(i)).c_str()));
    *table.get_or_add(keys.back()) = i;
  }
  EXPECT_EQ(table.size(), 500);
  // remove_at(2) drops the third inserted key and the later items move down, so keys[3] now sits
  // at index 2.
  table.remove_at(2);
  int v = -1;
  EXPECT_TRUE(table.get(keys[3], v));
  EXPECT_EQ(v, 3);
  EXPECT_EQ(table.find(keys[3]), 2);
  EXPECT_FALSE(table.exists(keys[2]));
  // Removes every third key (0, 3, 6, …); key 2 is already gone, so a key survives only if i%3 !=
  // 0 and i != 2.
  for (int i = 0; i < 500; i += 3) table.remove(keys[i]);
  for (int i = 0; i < 500; ++i) {
    bool expected = i % 3 != 0 && i != 2;
    ASSERT_EQ(table.get(keys[i], v), expected) << i;
    if (expected) {
      ASSERT_EQ(v, i);
      // The index from find must point at the same item that get returned.
      ASSERT_EQ(table.items()[table.find(keys[i])], i);
    }
  }
  bool added = true;
  // get_or_add reports added=false for a key that already exists.
  table.get_or_add(keys[1], &added);
  EXPECT_FALSE(added);
  table.clear();
  EXPECT_EQ(table.size(), 0);
  EXPECT_FALSE(table.exists(keys[1]));
}

TEST(HashTable, IntegerKeysUseTheMixingHash) {
  EXPECT_EQ(hash_uint(0), hash_uint(0));
  EXPECT_NE(hash_uint(1), hash_uint(2));
  hash_table<uint32_t, uint32_t> table(7);
  // Keys spaced 64 apart make the table, which started with 7 slots, grow many times while
  // hash_uint spreads them.
  for (uint32_t i = 0; i < 1000; ++i) table[i * 64] = i;
  for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(table[i * 64], i);
}

TEST(Dictionary, IndexAppearsWithTheSixthItemAndSurvivesRemoval) {
  dictionary<string, int> d;
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g"};
  // Five items stay an unindexed list, and the sixth makes the dictionary build its index.
  for (int i = 0; i < 5; ++i) d[names[i]] = i;
  EXPECT_FALSE(d.has_index());
  d[names[5]] = 5;
  EXPECT_TRUE(d.has_index());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.find(names[i]), i);
  EXPECT_TRUE(d.remove("c"));
  EXPECT_FALSE(d.remove("c"));
  // Removing "c" moves the later items down one place: "d" from 3 to 2, and "f" from 5 to 4.
  EXPECT_EQ(d.find("d"), 2);
  EXPECT_EQ(d.find("f"), 4);
  int v = 0;
  EXPECT_TRUE(d.get("f", v));
  EXPECT_EQ(v, 5);
  // An out-of-range position yields an item with an empty key.
  EXPECT_STREQ(d.item_at(99).key.c_str(), "");
}

TEST(Dictionary, PositionalItemsSurviveRemovalOfAKey) {
  dictionary<int, int> d;  // key 0 stands for "no key"
  d.append_value(10);
  d[7] = 70;
  d.append_value(11);
  d.append_value(12);
  // Removing the keyed item leaves the three keyless ones in insertion order.
  EXPECT_TRUE(d.remove(7));
  ASSERT_EQ(d.size(), 3);
  EXPECT_EQ(d.item_at(0).value, 10);
  EXPECT_EQ(d.item_at(2).value, 12);
}

TEST(Ring, OverwritesTheOldest) {
  ring<int> r(3);
  for (int i = 1; i <= 5; ++i) r.push(i);
  EXPECT_TRUE(r.full());
  // With 3 slots and five pushes, 1 and 2 are overwritten, and item(0) is the oldest surviving
  // value.
  EXPECT_EQ(r.item(0), 3);
  EXPECT_EQ(r.item(2), 5);
  r.reset();
  EXPECT_EQ(r.count(), 0);
}

}  // namespace
}  // namespace tool
