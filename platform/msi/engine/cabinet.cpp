#include "platform/msi/engine/cabinet.h"

#include <gio/gio.h>
#include <libgcab.h>

namespace pv::platform::msi_engine {
namespace {

struct Extraction {
  const std::function<std::optional<std::string>(const std::string&)>* next_file;
  GCancellable* cancellable;
};

gboolean BeforeFile(GCabFile* file, gpointer user_data) {
  auto* extraction = static_cast<Extraction*>(user_data);
  if (g_cancellable_is_cancelled(extraction->cancellable)) return FALSE;
  const auto target = (*extraction->next_file)(gcab_file_get_name(file));
  if (!target) {
    g_cancellable_cancel(extraction->cancellable);
    return FALSE;
  }
  if (target->empty()) return FALSE;
  gcab_file_set_extract_name(file, target->c_str());
  return TRUE;
}

}  // namespace

void ExtractCabinet(const std::filesystem::path& cabinet_file, const std::filesystem::path& folder,
                    const std::function<std::optional<std::string>(const std::string& name)>& next_file) {
  GFile* source = g_file_new_for_path(cabinet_file.c_str());
  GCabCabinet* cabinet = gcab_cabinet_new();
  GFile* target = g_file_new_for_path(folder.c_str());
  GCancellable* cancellable = g_cancellable_new();
  GError* error = nullptr;
  Extraction extraction{&next_file, cancellable};
  GFileInputStream* stream = g_file_read(source, nullptr, &error);
  bool ok = stream && gcab_cabinet_load(cabinet, G_INPUT_STREAM(stream), nullptr, &error);
  if (ok) ok = gcab_cabinet_extract(cabinet, target, BeforeFile, nullptr, &extraction, cancellable, &error);
  const bool cancelled = g_cancellable_is_cancelled(cancellable);
  const std::string message = error ? error->message : "unknown error";
  const bool out_of_space = error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NO_SPACE;
  g_clear_error(&error);
  g_object_unref(cancellable);
  g_object_unref(target);
  g_object_unref(cabinet);
  if (stream) g_object_unref(stream);
  g_object_unref(source);
  if (!ok && !cancelled) throw CabinetError("cannot extract the cabinet: " + message, out_of_space);
}

}  // namespace pv::platform::msi_engine
