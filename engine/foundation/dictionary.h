// Ordered key/value list that adds a chained index once it holds more than five items.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "engine/foundation/array.h"
#include "engine/foundation/hashes.h"

namespace tool {

template <typename K, typename V>
struct dict_item {
  K key{};
  V value{};
  friend bool operator==(const dict_item& a, const dict_item& b) { return a.key == b.key && a.value == b.value; }
};

// Items stay in insertion order in items_. heads_ holds N chains of item positions, bucketed by
// hash_of(key) modulo N. With N = 11, a key hashing to 25 goes to chain 3.
template <typename K, typename V, int N = 11>
class dictionary {
public:
  using item = dict_item<K, V>;
  static constexpr int index_threshold = 5;

  dictionary() = default;
  dictionary(const dictionary& other) { copy_from(other); }
  dictionary& operator=(const dictionary& other) {
    if (this != &other) {
      clear();
      copy_from(other);
    }
    return *this;
  }
  virtual ~dictionary() { clear(); }

  // Looks the key up through its chain when the index exists, or by linear scan otherwise. With
  // add set, it appends an item with a default value and returns its position, or -1 when growth
  // fails. The sixth item (length 6 > 5) builds the index over all items, and each later item is
  // linked on its own.
  int get_index(const K& key, bool add) {
    if (heads_) {
      for (node* n = heads_[hash_of(key) % uint32_t(N)]; n; n = n->next)
        if (items_[n->index].key == key) return n->index;
    } else {
      for (int i = 0; i < items_.length(); ++i)
        if (items_[i].key == key) return i;
    }
    if (!add) return -1;
    int index = items_.length();
    if (!items_.size(index + 1)) return -1;
    items_[index].key = key;
    if (items_.length() > index_threshold) {
      if (!heads_) build_index();
      else link(index);
    }
    return index;
  }
  // The const is cast away only to share the lookup; with add false, nothing is changed.
  int find(const K& key) const { return const_cast<dictionary*>(this)->get_index(key, false); }
  bool get(const K& key, V& out) const {
    int i = find(key);
    if (i < 0) return false;
    out = items_[i].value;
    return true;
  }
  // Inserts the key with a default value when it is missing.
  V& operator[](const K& key) { return items_[get_index(key, true)].value; }
  void set(const K& key, const V& value) {
    int i = get_index(key, true);
    if (i >= 0) items_[i].value = value;
  }
  const item& item_at(int index) const { return items_.at(index); }
  item& item_ref(int index) { return items_[index]; }
  // A positional item (undefined key), reachable by position only.
  int append_value(const V& value) {
    int index = items_.length();
    if (!items_.size(index + 1)) return -1;
    items_[index].value = value;
    return index;
  }
  // Rebuilds without the key, keeping the order of the rest.
  bool remove(const K& key) {
    int index = find(key);
    if (index < 0) return false;
    // Chain nodes store positions, and removal shifts every later position down by one. Re-adding
    // the rest into a fresh dictionary rebuilds both the positions and the index.
    dictionary fresh;
    for (int i = 0; i < items_.length(); ++i) {
      if (i == index) continue;
      // Positional items share the default key; keep each of them instead of letting
      // them collapse into one entry.
      if (items_[i].key == K{}) {
        fresh.append_value(items_[i].value);
        continue;
      }
      int k = fresh.get_index(items_[i].key, true);
      if (k >= 0) fresh.items_[k].value = items_[i].value;
    }
    // After the swap, fresh owns the old items and chains, and its destructor frees them.
    std::swap(items_, fresh.items_);
    std::swap(heads_, fresh.heads_);
    return true;
  }
  void clear() {
    if (heads_) {
      for (int b = 0; b < N; ++b)
        for (node* n = heads_[b]; n;) {
          node* next = n->next;
          delete n;
          n = next;
        }
      delete[] heads_;
      heads_ = nullptr;
    }
    items_.clear();
  }

  int size() const { return items_.length(); }
  bool has_index() const { return heads_ != nullptr; }
  const array<item>& items() const { return items_; }

private:
  struct node {
    int index;
    node* next;
  };
  void build_index() {
    // The bucket array is zero-initialized. If the allocation fails, heads_ stays null and lookups
    // keep using the linear scan.
    heads_ = new (std::nothrow) node*[N]();
    if (!heads_) return;
    for (int i = 0; i < items_.length(); ++i) link(i);
  }
  void link(int index) {
    uint32_t b = hash_of(items_[index].key) % uint32_t(N);
    // A new node goes to the head of its chain.
    node* n = new (std::nothrow) node{index, heads_[b]};
    if (n) heads_[b] = n;
  }
  void copy_from(const dictionary& other) {
    items_ = other.items_;
    // The copy builds its own chains rather than sharing the other dictionary's nodes.
    if (items_.length() > index_threshold) build_index();
  }

  node** heads_ = nullptr;
  array<item> items_;
};

}  // namespace tool
