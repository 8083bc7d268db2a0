// Writes resource archives in the reader's format: names are lower-cased and placed in
// a balanced ternary search tree; each item is LZF-compressed when that makes it smaller.
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/string.h"

namespace tool {

class archive_writer {
public:
  // False (with the reason in `error`) when the name is empty or already present.
  bool add(const ustring& name, const std::vector<unsigned char>& bytes, bool compress, std::string& error);
  // The archive's bytes; false when the tree needs more nodes than 16-bit links can reach.
  bool build(std::vector<unsigned char>& out, std::string& error) const;
  size_t size() const { return entries_.size(); }

private:
  struct entry {
    std::u16string name;  // lower-cased
    std::vector<unsigned char> bytes;
    bool compress;
  };
  std::vector<entry> entries_;
};

}  // namespace tool
