// Reader of the engine's resource archive: a packed block of named items (pages, style
// sheets, scripts, images) handed over by the host. Names are found through a ternary
// search tree of lower-cased UTF-16 units; items are stored or LZF-compressed and
// decompressed once, on first access.
//
// Layout (little-endian): "HAr\0", node count N, N nodes of four 16-bit words
// (unit, less, equal, greater), item count M, M items of three 32-bit words (offset,
// stored size, decompressed size or 0 when stored), then the item data.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/foundation/array.h"
#include "engine/foundation/string.h"

namespace tool {

enum class archive_status {
  ok,
  bad_magic,        // the block does not start with "HAr\0"
  truncated,        // the tables run past the end of the block
  item_out_of_range,  // an item's data lies outside the block, or inflates implausibly
};
const char* archive_status_text(archive_status s);

class resource_archive {
public:
  struct node {
    char16_t unit;
    uint16_t less, equal, greater;
  };
  struct item {
    uint32_t offset, size, original_size;
  };

  // The block is not copied: it must outlive the reader.
  resource_archive(const unsigned char* bytes, size_t length);

  // Reads and checks the header and tables; a block that fails any check leaves the
  // reader with no nodes and no items.
  bool load();
  archive_status status() const { return status_; }

  // The bytes of the named item ("/", "." and ".." are resolved first); empty when absent
  // or when its compressed data is corrupt. Stored items are views into the block;
  // compressed ones are inflated once and cached.
  slice<unsigned char> get(wchars path);
  // 1-based item number of a (normalised) name, 0 when absent.
  int find(wchars name) const;
  // Calls back with every name in the tree and its item number, in tree order.
  void enumerate(const std::function<void(const ustring& name, int item_number)>& callback) const;

  int node_count() const { return nodes_.length(); }
  int item_count() const { return items_.length(); }
  const item& item_at(int index) const { return items_.at(index); }

  static ustring normalize_path(wchars path);

private:
  const unsigned char* block_;
  size_t length_;
  archive_status status_ = archive_status::ok;
  array<node> nodes_;
  array<item> items_;
  array<array<unsigned char>> decompressed_;
};

}  // namespace tool
