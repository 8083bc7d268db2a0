#include "engine/foundation/resource_archive.h"

#include "engine/foundation/char_props.h"
#include "engine/foundation/lzf.h"

namespace tool {

namespace {

constexpr unsigned char magic[4] = {'H', 'A', 'r', 0};
constexpr size_t node_bytes = 8, item_bytes = 12;
// LZF turns at most 3 bytes into 264: anything inflating further is corrupt.
constexpr uint64_t max_inflation = 100;

struct reader {
  const unsigned char* at;
  size_t left;
  bool take(size_t n, const unsigned char*& out) {
    if (n > left) return false;
    out = at;
    at += n, left -= n;
    return true;
  }
  bool u32(uint32_t& v) {
    const unsigned char* p;
    if (!take(4, p)) return false;
    v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
  }
};
uint16_t u16_at(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

char16_t folded(char16_t c) {
  uint32_t lower = to_lower(c);
  return lower <= 0xFFFF ? char16_t(lower) : c;
}

}  // namespace

const char* archive_status_text(archive_status s) {
  switch (s) {
    case archive_status::ok: return "ok";
    case archive_status::bad_magic: return "not a resource archive (bad magic)";
    case archive_status::truncated: return "resource archive truncated: its tables run past the end";
    case archive_status::item_out_of_range: return "resource archive corrupt: item data outside the archive";
  }
  return "unknown";
}

resource_archive::resource_archive(const unsigned char* bytes, size_t length) : block_(bytes), length_(bytes ? length : 0) {
  load();
}

bool resource_archive::load() {
  nodes_.clear();
  items_.clear();
  decompressed_.clear();
  auto fail = [&](archive_status s) {
    nodes_.clear();
    items_.clear();
    status_ = s;
    return false;
  };
  reader r{block_, length_};
  const unsigned char* head;
  if (!r.take(4, head) || head[0] != magic[0] || head[1] != magic[1] || head[2] != magic[2] || head[3] != magic[3])
    return fail(archive_status::bad_magic);

  // Counts are checked against the bytes left before anything is allocated.
  uint32_t n = 0;
  const unsigned char* p;
  if (!r.u32(n) || n > r.left / node_bytes || !r.take(n * node_bytes, p)) return fail(archive_status::truncated);
  if (!nodes_.size(int(n))) return fail(archive_status::truncated);
  for (uint32_t i = 0; i < n; ++i, p += node_bytes)
    nodes_[int(i)] = {char16_t(u16_at(p)), u16_at(p + 2), u16_at(p + 4), u16_at(p + 6)};

  uint32_t m = 0;
  if (!r.u32(m) || m > r.left / item_bytes || !r.take(m * item_bytes, p)) return fail(archive_status::truncated);
  if (!items_.size(int(m))) return fail(archive_status::truncated);
  for (uint32_t i = 0; i < m; ++i, p += item_bytes) {
    reader ir{p, item_bytes};
    item it{};
    ir.u32(it.offset), ir.u32(it.size), ir.u32(it.original_size);
    if (uint64_t(it.offset) + it.size > length_) return fail(archive_status::item_out_of_range);
    if (it.original_size && uint64_t(it.original_size) > uint64_t(it.size) * max_inflation)
      return fail(archive_status::item_out_of_range);
    items_[int(i)] = it;
  }
  decompressed_.size(int(m));
  status_ = archive_status::ok;
  return true;
}

int resource_archive::find(wchars name) const {
  const int n = nodes_.length();
  // A well-formed tree visits each node at most once per look-up; more steps mean a
  // cycle in a corrupt archive.
  int steps = 0;
  size_t pos = 0;
  int at = 0;
  while (at < n && steps++ <= n) {
    char16_t c = pos < name.length ? folded(name.start[pos]) : 0;
    const node& nd = nodes_[at];
    if (c < nd.unit) {
      at = nd.less;
    } else if (c > nd.unit) {
      at = nd.greater;
    } else if (c == 0) {
      int number = nd.equal;
      return number >= 1 && number <= items_.length() ? number : 0;
    } else {
      at = nd.equal;
      ++pos;
    }
  }
  return 0;
}

ustring resource_archive::normalize_path(wchars path) {
  array<wchars> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.length; ++i) {
    if (i < path.length && path.start[i] != u'/') continue;
    wchars seg(path.start + start, i - start);
    start = i + 1;
    if (seg == wchars(u".")) continue;
    if (seg == wchars(u"..")) {
      if (!parts.is_empty()) parts.pop();
      continue;
    }
    parts.push(seg);
  }
  ustring out;
  for (int i = 0; i < parts.length(); ++i) {
    if (i) out.append(u'/');
    out.append(parts[i]);
  }
  return out;
}

slice<unsigned char> resource_archive::get(wchars path) {
  ustring name = normalize_path(path);
  int number = find(name.to_slice());
  if (!number) return {};
  const item& it = items_[number - 1];
  const unsigned char* stored = block_ + it.offset;
  if (it.original_size == 0) return {stored, it.size};
  array<unsigned char>& cache = decompressed_[number - 1];
  if (cache.is_empty()) {
    array<unsigned char> out;
    if (!out.size(int(it.original_size))) return {};
    // A corrupt item or one that inflates to another size is refused rather than
    // handed out half-filled.
    if (lzf_decompress(stored, it.size, out.head(), it.original_size) != it.original_size) return {};
    cache = std::move(out);
  }
  return cache.to_slice();
}

void resource_archive::enumerate(const std::function<void(const ustring& name, int item_number)>& callback) const {
  const int n = nodes_.length();
  if (!n || !callback) return;
  // Iterative, and every node is visited once: a corrupt tree with cycles or shared
  // nodes neither loops nor exhausts the stack.
  array<bool> visited(n);
  struct frame {
    int node;
    int depth;      // units of the name above this node
    char16_t last;  // for an equal branch: the unit at depth - 1, set again on entry
  };
  array<frame> stack;
  array<char16_t> name;
  stack.push({0, 0, 0});
  while (!stack.is_empty()) {
    frame f = stack.pop();
    if (f.node >= n || visited[f.node]) continue;
    visited[f.node] = true;
    if (f.last) {
      name.size(f.depth - 1);
      name.push(f.last);
    } else {
      name.size(f.depth);
    }
    const node& nd = nodes_[f.node];
    // Pushed in reverse so that names come out in ascending order.
    stack.push({nd.greater, f.depth, 0});
    if (nd.unit != 0) stack.push({nd.equal, f.depth + 1, nd.unit});
    stack.push({nd.less, f.depth, 0});
    if (nd.unit == 0 && nd.equal >= 1 && nd.equal <= items_.length())
      callback(ustring(name.head(), size_t(name.length())), nd.equal);
  }
}

}  // namespace tool
