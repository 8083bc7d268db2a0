// Hash table with a fixed bucket count mapping keys to positions in an
// insertion-ordered item array.
#pragma once

#include <cstdint>

#include "engine/foundation/array.h"
#include "engine/foundation/hashes.h"

namespace tool {

template <typename K, typename V>
class hash_table {
public:
  explicit hash_table(int bucket_count = 32)
      : bucket_count_(bucket_count > 0 ? bucket_count : 1), buckets_(new array<entry>[size_t(bucket_count_)]) {}
  hash_table(const hash_table&) = delete;
  hash_table& operator=(const hash_table&) = delete;
  virtual ~hash_table() {
    clear();
    delete[] buckets_;
  }

  // The key's item index; when absent -1, or with `add` a new default item.
  int get_index(const K& key, bool add) {
    uint32_t h = hash_of(key);
    array<entry>& bucket = buckets_[h % uint32_t(bucket_count_)];
    for (const entry& e : bucket)
      if (e.hash == h && e.key == key) return e.index;
    if (!add) return -1;
    int index = items_.length();
    if (!items_.size(index + 1)) return -1;
    bucket.push(entry{h, key, index});
    return index;
  }
  int find(const K& key) const { return const_cast<hash_table*>(this)->get_index(key, false); }
  bool exists(const K& key) const { return find(key) >= 0; }
  bool get(const K& key, V& out) const {
    int i = find(key);
    if (i < 0) return false;
    out = items_[i];
    return true;
  }
  V* get_or_add(const K& key, bool* added = nullptr) {
    int before = items_.length();
    int i = get_index(key, true);
    if (added) *added = items_.length() != before;
    return i < 0 ? nullptr : &items_[i];
  }
  V& operator[](const K& key) { return *get_or_add(key); }

  // Removes one item; later entries are renumbered so indices stay array positions.
  void remove_at(int index) {
    if (index < 0 || index >= items_.length()) return;
    for (int b = 0; b < bucket_count_; ++b) {
      array<entry>& bucket = buckets_[b];
      for (int k = bucket.length() - 1; k >= 0; --k) {
        if (bucket[k].index == index) bucket.remove(k, 1);
        else if (bucket[k].index > index) --bucket[k].index;
      }
    }
    items_.remove_at(index);
  }
  bool remove(const K& key) {
    int i = find(key);
    if (i < 0) return false;
    remove_at(i);
    return true;
  }
  void clear() {
    if (items_.is_empty()) return;
    for (int b = 0; b < bucket_count_; ++b) buckets_[b].clear();
    items_.clear();
  }

  int size() const { return items_.length(); }
  int bucket_count() const { return bucket_count_; }
  const array<V>& items() const { return items_; }
  V& item_at(int index) { return items_[index]; }
  // The key of an item, found through the buckets (used rarely: dumps and tests).
  bool key_of(int index, K& out) const {
    for (int b = 0; b < bucket_count_; ++b)
      for (const entry& e : buckets_[b])
        if (e.index == index) {
          out = e.key;
          return true;
        }
    return false;
  }

private:
  struct entry {
    uint32_t hash = 0;
    K key{};
    int index = -1;
  };
  int bucket_count_;
  array<entry>* buckets_;
  array<V> items_;
};

}  // namespace tool
