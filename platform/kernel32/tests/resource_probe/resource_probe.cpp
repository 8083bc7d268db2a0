// A program that reads its own resources, for the tests of the final-executable step and of
// the resource functions: each argument pair "<type> <name>" (a name "#n" is the number n)
// prints one line, "<size> <bytes>" or "error <code>". With "--own-module" first, the
// lookups name the executable's module handle instead of NULL.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/include/kernel32.h"
#include "platform/kernel32/own_image.h"
#include "platform/machine/text.h"

namespace {

struct Argument {
  std::u16string text;
  LPCWSTR pointer;
};

Argument Parse(const char* value) {
  if (value[0] == '#') return {u"", MAKEINTRESOURCEW(static_cast<WORD>(std::atoi(value + 1)))};
  return {pv::platform::ToUtf16(value), nullptr};
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  HMODULE module = nullptr;
  if (argc > 1 && std::strcmp(argv[1], "--own-module") == 0) {
    module = pv::platform::ExecutableModuleHandle();
    first = 2;
  }
  for (int i = first; i + 1 < argc; i += 2) {
    Argument type = Parse(argv[i]);
    Argument name = Parse(argv[i + 1]);
    const HRSRC found = FindResourceW(module, name.pointer ? name.pointer : name.text.c_str(),
                                      type.pointer ? type.pointer : type.text.c_str());
    if (!found) {
      std::printf("error %u\n", GetLastError());
      continue;
    }
    const DWORD size = SizeofResource(module, found);
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    if (!data) {
      std::printf("error %u\n", GetLastError());
      continue;
    }
    std::printf("%u %.*s\n", size, static_cast<int>(size), data);
  }
  return 0;
}
