// The shell link object (IShellLinkW with IPersistFile over this machine's link files),
// its identifiers and its entry in the class table.

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/include/shell32.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/paths.h"
#include "platform/ole32/class_table.h"
#include "platform/ole32/multi_interface_object.h"
#include "platform/shell32/link_file.h"

const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace pv::platform {
namespace {

// Copies `text` cut to `size` characters with the NUL.
HRESULT CopyOut(const std::u16string& text, LPWSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return E_INVALIDARG;
  // A text of 8 characters with size 5 copies 4 characters and the NUL. Truncation still returns
  // S_OK.
  const auto count = std::min(text.size(), static_cast<std::size_t>(size - 1));
  text.copy(buffer, count);
  buffer[count] = u'\0';
  return S_OK;
}

std::u16string FileName(const std::u16string& path) {
  // Both separators count, so "C:\Tools\a.exe" and "C:/Tools/a.exe" both give "a.exe". A path
  // without either is its own name.
  const auto slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The HRESULT of a failed file operation, as Windows reports it.
HRESULT FileError(const std::error_code& code, DWORD missing) {
  // The missing-file code differs by caller: Load reports a missing file, and Save reports a
  // missing path.
  if (code == std::errc::no_such_file_or_directory) return HRESULT_FROM_WIN32(missing);
  if (code == std::errc::permission_denied || code == std::errc::read_only_file_system) return E_ACCESSDENIED;
  return E_FAIL;
}

// Holds one link in memory. The setters change only link_, Load replaces it from a link file, and
// Save writes it out; current_file_ is the file Save uses when it is given no name.
class ShellLink final : public com::MultiInterfaceObject<com::Exposes<IShellLinkW, IID_IShellLinkW>,
                                                     com::Exposes<IPersistFile, IID_IPersistFile>> {
 public:
  // ---- IShellLinkW
  HRESULT GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* data, DWORD flags) override {
    (void)flags;  // paths are kept as set: short, UNC and raw forms are all the same here
    const HRESULT hr = CopyOut(link_.target, file, size);
    if (FAILED(hr)) return hr;
    if (data != nullptr) {
      // Only cFileName of the find data is filled; every other field stays zero.
      std::memset(data, 0, sizeof *data);
      const auto name = FileName(link_.target);
      name.copy(data->cFileName, std::min<std::size_t>(name.size(), MAX_PATH - 1));
    }
    // S_FALSE tells the caller the target is empty; the buffer then holds an empty string.
    return link_.target.empty() ? S_FALSE : S_OK;
  }
  HRESULT SetPath(LPCWSTR file) override {
    if (file == nullptr) return E_INVALIDARG;
    link_.target = file;
    // The target is stored even when it does not exist; S_FALSE tells the caller so.
    return TargetExists() ? S_OK : S_FALSE;
  }
  HRESULT GetArguments(LPWSTR arguments, int size) override { return CopyOut(link_.arguments, arguments, size); }
  HRESULT SetArguments(LPCWSTR arguments) override {
    // Null clears the arguments, while SetDescription rejects null.
    link_.arguments = arguments == nullptr ? u"" : arguments;
    return S_OK;
  }
  HRESULT GetDescription(LPWSTR description, int size) override {
    return CopyOut(link_.description, description, size);
  }
  HRESULT SetDescription(LPCWSTR description) override {
    if (description == nullptr) return E_INVALIDARG;
    link_.description = description;
    return S_OK;
  }

  // ---- IPersistFile
  HRESULT Load(LPCOLESTR file, DWORD mode) override {
    (void)mode;  // the link is read whole; nothing stays open
    if (file == nullptr) return E_INVALIDARG;
    try {
      const auto path = ToLinuxPath(file);
      if (!path) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
      const auto link = ReadLinkFile(*path);
      // A readable file that is not a link of this machine gives E_FAIL and leaves the current
      // link untouched.
      if (!link) return E_FAIL;
      link_ = *link;
      // Load always remembers the file, so a later Save with a null name writes back to it.
      current_file_ = file;
      return S_OK;
    } catch (const std::filesystem::filesystem_error& error) {
      return FileError(error.code(), ERROR_FILE_NOT_FOUND);
    } catch (const MachineRootError&) {
      return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    } catch (const std::exception&) {
      return E_FAIL;
    }
  }
  HRESULT Save(LPCOLESTR file, BOOL remember) override {
    // A null name saves to the remembered file; with none remembered, the call fails with
    // E_INVALIDARG.
    const std::u16string name = file != nullptr ? std::u16string(file) : current_file_;
    if (name.empty()) return E_INVALIDARG;
    try {
      const auto path = ToLinuxPath(name);
      // The parent folder must already exist, because Save creates no folders.
      if (!path || !std::filesystem::is_directory(path->parent_path())) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
      WriteLinkFile(*path, link_);
      // Only an explicit name with remember set replaces the remembered file.
      if (file != nullptr && remember) current_file_ = name;
      return S_OK;
    } catch (const std::filesystem::filesystem_error& error) {
      return FileError(error.code(), ERROR_PATH_NOT_FOUND);
    } catch (const MachineRootError&) {
      return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    } catch (const std::exception&) {
      return E_FAIL;
    }
  }

 private:
  ~ShellLink() override = default;

  // Any failure to map or stat the path counts as a missing target.
  bool TargetExists() const {
    try {
      const auto path = ToLinuxPath(link_.target);
      std::error_code error;
      return path && std::filesystem::exists(*path, error);
    } catch (const std::exception&) {
      return false;
    }
  }

  LinkData link_;
  std::u16string current_file_;
};

// Registers CreateAndQuery<ShellLink> under CLSID_ShellLink when this static object is
// constructed.
const com::InprocClassRegistration shell_link_class(CLSID_ShellLink, com::CreateAndQuery<ShellLink>);

}  // namespace
}  // namespace pv::platform
