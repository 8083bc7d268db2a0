#pragma once

// The running Windows version, read once and classified into a version kind that callers
// compare numerically (a kind below 4 is too old for the program).

#include <cstdint>
#include <memory>
#include <string>

class OsInfo {
 public:
  // Fixed numbers: they are compared, not only named. Not in release order (4 is older
  // than 5).
  enum Kind : std::int32_t {
    Unknown = 0,
    WindowsXP = 1,
    WindowsVista = 2,
    WindowsServer2008 = 3,
    WindowsServer2008R2 = 4,
    Windows7 = 5,
    Windows8 = 6,
    WindowsServer2012 = 7,
    WindowsServer2012R2 = 8,
    Windows81 = 9,
    Windows10 = 10,  // and Windows 11
    WindowsServer2016 = 11,  // and 2019, 2022
    WindowsNext = 12,  // newer than every version the program knows
  };

  OsInfo();
  ~OsInfo();
  OsInfo(const OsInfo&) = delete;
  OsInfo& operator=(const OsInfo&) = delete;

  std::int32_t GetWindowsVersion() const;
  std::u16string GetName() const;
  // "V10.0 (build 19045)", with the service-pack text first when there is one.
  std::u16string GetVersionString() const;
  // "Microsoft <name> <version string>", then the bitness from Vista on.
  std::u16string GetDescription() const;

  // true for a 32-bit process on 64-bit Windows.
  static bool IsWow64();

 private:
  struct Record;
  std::unique_ptr<Record> record_;
};

// A longer description with the edition, built afresh on every call, for example
// "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit".
std::u16string GetOsDescription();
