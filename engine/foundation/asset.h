// The object-model asset: an object that scripts and the host reach through a plain
// table of four functions (add-ref, release, get-interface, get-passport) as well as
// through its virtual operations.
#pragma once

#include <atomic>
#include <cstring>

#include "engine/foundation/value.h"

namespace hyvane {
namespace om {

template <typename A>
class iasset {
public:
  virtual long add_ref() = 0;
  virtual long release() = 0;
  // 1 with a new reference in `out` when `name` is the interface's identifier, else 0.
  virtual long get_interface(const char* name, void** out) = 0;
  virtual void* get_passport() = 0;

protected:
  virtual ~iasset() = default;
};

// The identifier both sides of the asset interface compare, terminating NUL included.
constexpr char asset_interface_id[] = "hyvane.om.asset1";
static_assert(sizeof(asset_interface_id) == 17, "16 characters and a NUL");

template <typename T>
class asset : public iasset<asset<T>>, public tool::hom_asset_t {
public:
  asset() { klass = &plain_table; }
  asset(const asset&) : asset() {}

  long add_ref() override { return asset_count.fetch_add(1) + 1; }
  long release() override {
    long left = asset_count.fetch_sub(1) - 1;
    if (left == 0) finalize();
    return left;
  }
  long get_interface(const char* name, void** out) override {
    // strncmp stops at the caller's NUL, so a shorter name is never read past its end.
    if (!name || std::strncmp(name, asset_interface_id, sizeof(asset_interface_id)) != 0) return 0;
    add_ref();
    if (out) *out = this;
    return 1;
  }
  void* get_passport() override { return nullptr; }
  virtual void finalize() { delete this; }

  // The object whose table pointer is at `plain`; null stays null.
  static asset* from_plain(tool::hom_asset_t* plain) { return plain ? static_cast<asset*>(plain) : nullptr; }

  std::atomic<int32_t> asset_count{0};

private:
  static long plain_add_ref(tool::hom_asset_t* a) { asset* o = from_plain(a); return o ? o->add_ref() : 0; }
  static long plain_release(tool::hom_asset_t* a) { asset* o = from_plain(a); return o ? o->release() : 0; }
  static long plain_get_interface(tool::hom_asset_t* a, const char* name, void** out) {
    asset* o = from_plain(a);
    return o ? o->get_interface(name, out) : 0;
  }
  static void* plain_get_passport(tool::hom_asset_t* a) {
    asset* o = from_plain(a);
    return o ? o->get_passport() : nullptr;
  }
  static constexpr tool::hom_asset_class plain_table{plain_add_ref, plain_release, plain_get_interface, plain_get_passport};
};

}  // namespace om
}  // namespace hyvane
