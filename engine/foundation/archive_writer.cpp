/*
 * Collects named items and serialises them into one little-endian archive. The layout is a
 * four-byte signature, a node count and 8-byte ternary-search-tree nodes for the lower-cased
 * names, then an item count and 12-byte rows, then the item bodies. add lowers and checks each
 * name as it arrives. build sorts the names and inserts them medians first, so sorted input does
 * not form a chain. It then writes the tree, with 0 links replaced by the node count, and fills
 * each row as its body is appended.
 */
#include "engine/foundation/archive_writer.h"

#include <algorithm>

#include "engine/foundation/char_props.h"
#include "engine/foundation/lzf.h"

namespace tool {

namespace {

// Each node holds one UTF-16 unit. A node whose unit is 0 ends a name, and its equal field holds
// that name's item number instead of a link.
struct tree_node {
  char16_t unit;
  uint32_t less = 0, equal = 0, greater = 0;  // 0 is "none" while building (the root is never a child)
};

class tree_builder {
public:
  std::vector<tree_node> nodes;

  // Walks from the root one unit at a time: less or greater on a mismatch, equal (advancing to the
  // next unit) on a match. A node is added wherever a link is missing. Past the name's end unit_at
  // gives 0, so each name ends at a terminator node. Example: inserting "b" then "a" gives root
  // 'b' with an equal child 0 holding b's number, and a less child 'a' with its own equal child 0
  // holding a's number, four nodes in all.
  void insert(const std::u16string& name, uint32_t item_number) {
    if (nodes.empty()) new_node(unit_at(name, 0));
    size_t pos = 0;
    uint32_t at = 0;
    for (;;) {
      char16_t c = unit_at(name, pos);
      uint32_t tree_node::*link;
      if (c < nodes[at].unit) {
        link = &tree_node::less;
      } else if (c > nodes[at].unit) {
        link = &tree_node::greater;
      } else if (c == 0) {
        nodes[at].equal = item_number;
        return;
      } else {
        link = &tree_node::equal;
        ++pos;
      }
      uint32_t next = nodes[at].*link;
      if (!next) {
        next = new_node(unit_at(name, pos));  // may move the vector: index again below
        nodes[at].*link = next;
      }
      at = next;
    }
  }

private:
  static char16_t unit_at(const std::u16string& s, size_t i) { return i < s.size() ? s[i] : 0; }
  uint32_t new_node(char16_t unit) {
    nodes.push_back({unit});
    return uint32_t(nodes.size() - 1);
  }
};

// Medians first, so that the tree stays shallow for sorted names.
void insert_balanced(tree_builder& tree, const std::vector<const std::u16string*>& names,
                     const std::vector<uint32_t>& numbers, size_t from, size_t to) {
  // Half-open range [from, to); three sorted names are inserted in the order middle, first, last.
  if (from >= to) return;
  size_t mid = from + (to - from) / 2;
  tree.insert(*names[mid], numbers[mid]);
  insert_balanced(tree, names, numbers, from, mid);
  insert_balanced(tree, names, numbers, mid + 1, to);
}

// Both writers emit the low byte first.
void put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

}  // namespace

bool archive_writer::add(const ustring& name, const std::vector<unsigned char>& bytes, bool compress, std::string& error) {
  std::u16string lower;
  for (char16_t c : name.view()) {
    uint32_t l = to_lower(c);
    // A lower-case mapping above 0xFFFF keeps the original unit, so the name keeps one unit per
    // input unit.
    lower.push_back(l <= 0xFFFF ? char16_t(l) : c);
  }
  if (lower.empty()) {
    error = "an item needs a name";
    return false;
  }
  // Unit 0 marks a name's end in the tree, so an embedded NUL would cut the name short.
  if (lower.find(char16_t(0)) != std::u16string::npos) {
    error = "an item name cannot hold a NUL";
    return false;
  }
  // Names are compared after lowering, so names that differ only in case count as duplicates.
  for (const entry& e : entries_)
    if (e.name == lower) {
      error = "duplicate item name: " + std::string(to_utf8(name).c_str());
      return false;
    }
  entries_.push_back({lower, bytes, compress});
  return true;
}

bool archive_writer::build(std::vector<unsigned char>& out, std::string& error) const {
  std::vector<const std::u16string*> names;
  std::vector<uint32_t> numbers;
  std::vector<size_t> order(entries_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return entries_[a].name < entries_[b].name; });
  for (size_t i : order) {
    names.push_back(&entries_[i].name);
    // Item numbers are 1-based positions in add order, not sorted order, so table row i belongs to
    // item number i + 1.
    numbers.push_back(uint32_t(i + 1));
  }
  if (entries_.size() > 0xFFFF) {
    error = "too many items for one archive (item numbers are 16-bit)";
    return false;
  }
  tree_builder tree;
  insert_balanced(tree, names, numbers, 0, names.size());
  if (tree.nodes.size() > 0xFFFF) {
    error = "too many distinct name units for one archive (more than 65535 tree nodes)";
    return false;
  }
  // Absent links cannot stay 0 in the file, because 0 is the root's index and would be a real
  // target.
  const uint16_t none = uint16_t(tree.nodes.size());  // an index not below N ends a search

  out.clear();
  out.insert(out.end(), {'H', 'A', 'r', 0});
  put32(out, uint32_t(tree.nodes.size()));
  for (const tree_node& nd : tree.nodes) {
    put16(out, nd.unit);
    put16(out, nd.less ? nd.less : none);
    // A terminator writes its item number as is; any other node writes its equal link or none.
    put16(out, nd.unit == 0 ? nd.equal : (nd.equal ? nd.equal : none));
    put16(out, nd.greater ? nd.greater : none);
  }
  put32(out, uint32_t(entries_.size()));
  size_t table_at = out.size();
  // The rows are reserved now and filled per item, because each offset is known only once the
  // earlier bodies are written.
  out.resize(out.size() + 12 * entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    const entry& e = entries_[i];
    array<unsigned char> packed;
    if (e.compress) packed = lzf_compress(e.bytes.data(), e.bytes.size());
    uint32_t offset = uint32_t(out.size());
    uint32_t original = 0;
    // An empty packed result, from compress being false or from the compressor giving nothing,
    // stores the raw bytes with original size 0. Otherwise original records the size before
    // compression.
    if (!packed.is_empty()) {
      out.insert(out.end(), packed.begin(), packed.end());
      original = uint32_t(e.bytes.size());
    } else {
      out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    std::vector<unsigned char> row;
    put32(row, offset);
    put32(row, uint32_t(out.size() - offset));
    put32(row, original);
    std::copy(row.begin(), row.end(), out.begin() + long(table_at + 12 * i));
  }
  if (out.size() > 0xFFFFFFFFu) {
    error = "archive larger than 4 GB";
    return false;
  }
  return true;
}

}  // namespace tool
