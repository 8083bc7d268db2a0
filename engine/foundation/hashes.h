// Key hashes of the engine's tables.
#pragma once

#include <cstdint>

namespace tool {

inline uint32_t hash_uint(uint32_t a) {
  a += ~(a << 16);
  a ^= a >> 5;
  a *= 9;
  a ^= a >> 13;
  a += ~(a << 9);
  a ^= a >> 17;
  return a;
}

inline uint32_t hash_of(uint32_t key) { return hash_uint(key); }
inline uint32_t hash_of(int32_t key) { return hash_uint(uint32_t(key)); }
inline uint32_t hash_of(uint64_t key) {
  uint32_t lo = uint32_t(key), hi = uint32_t(key >> 32);
  return lo + 0x9E3779B9u + (hi << 6) + (hi >> 2);
}
inline uint32_t hash_of(int64_t key) { return hash_of(uint64_t(key)); }
inline uint32_t hash_of(const void* key) { return hash_of(uint64_t(reinterpret_cast<uintptr_t>(key))); }

// One step of the sequence hash (arrays of values, arrays of pairs).
inline uint32_t hash_combine(uint32_t h, uint32_t element) {
  return (h >> 2) + (h << 6) + element + 0x9E3779B9u;
}

}  // namespace tool
