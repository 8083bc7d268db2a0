#include "Installer/src/installer/folders/PathJoin.h"

namespace ZundInstaller {

std::u16string JoinPath(std::u16string_view left, std::u16string_view right) {
  std::u16string path(left);
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
  path += right;
  return path;
}

}  // namespace ZundInstaller
