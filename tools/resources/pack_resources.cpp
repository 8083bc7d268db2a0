// pv_pack_resources: writes a final executable, the linked image followed by its resource
// archive (the manifest's resources and the version resource).
//
//   pv_pack_resources --image <linked program> --output <file> [--manifest <file>]
//                     [--file-version a.b.c.d] [--product-version a.b.c.d]
//                     [--depfile <file> [--depfile-target <file>]]

#include <cstdio>
#include <fstream>
#include <list>
#include <map>
#include <optional>
#include <string>

#include "platform/kernel32/executable_layout.h"
#include "platform/version/version_block.h"
#include "tools/resources/output_file.h"
#include "tools/resources/resource_manifest.h"

namespace {

using namespace pv;

std::optional<platform::FourPartVersion> ParseVersion(const std::string& text) {
  platform::FourPartVersion version{};
  unsigned parts[4];
  char tail = 0;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) {
    return std::nullopt;
  }
  for (int i = 0; i < 4; ++i) {
    // "1.70000.0.0" fails here, since each part must fit in 16 bits.
    if (parts[i] > 0xFFFF) return std::nullopt;
    version[i] = static_cast<std::uint16_t>(parts[i]);
  }
  return version;
}

std::string DepfilePath(const std::filesystem::path& path) {
  std::string out;
  for (const char c : std::filesystem::absolute(path).string()) {
    if (c == ' ' || c == '#' || c == '$') out += '\\';
    out += c;
  }
  return out;
}

int Run(const std::map<std::string, std::string>& options) {
  const auto option = [&](const char* name) {
    const auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
  };
  const std::filesystem::path image_path = option("--image");
  const std::filesystem::path output = option("--output");
  // An absent option reads as empty, so both required options are checked by emptiness.
  if (image_path.empty() || output.empty()) throw std::runtime_error("--image and --output are required");

  const std::vector<std::uint8_t> image = tools::ReadWholeFile(image_path);
  const auto layout = platform::SplitExecutable(image);
  // Refuses input that is not ELF, cannot be split, or already carries an archive or a signature,
  // so a packed output cannot be packed again.
  if (!platform::LooksLikeElf(image) || !layout || layout->archive || layout->signature) {
    throw std::runtime_error(image_path.string() + " is not a plain linked program");
  }

  std::vector<platform::ResourceEntry> entries;
  // A list, whose elements keep their addresses as more are added, unlike a vector's.
  std::list<std::vector<std::uint8_t>> contents;
  // The manifest and every file it names, listed as prerequisites in the depfile.
  std::vector<std::filesystem::path> inputs;
  if (const std::filesystem::path manifest = option("--manifest"); !manifest.empty()) {
    inputs.push_back(manifest);
    for (auto& item : tools::ReadManifest(manifest)) {
      const auto& data = contents.emplace_back(tools::ReadWholeFile(item.file));
      entries.push_back({item.type, item.name, item.language, data});
      inputs.push_back(item.file);
    }
  }
  const std::string file_version_text = option("--file-version");
  if (!file_version_text.empty()) {
    const auto file_version = ParseVersion(file_version_text);
    const std::string product_text = option("--product-version");
    // Without --product-version, the product version repeats the file version.
    const auto product_version = ParseVersion(product_text.empty() ? file_version_text : product_text);
    if (!file_version || !product_version) throw std::runtime_error("versions are written a.b.c.d, each below 65536");
    const auto& block = contents.emplace_back(platform::BuildVersionBlock(*file_version, *product_version));
    entries.push_back({platform::ResourceKey::Number(16), platform::ResourceKey::Number(1), 0, block});
  }

  std::vector<std::uint8_t> out = image;
  platform::AppendBlock(out, platform::SerializeResourceArchive(entries), platform::kResourceArchiveMagic);
  // Takes the image's permissions, so the output stays executable if the image was.
  tools::WriteOutputFile(output, out, image_path);

  if (const std::filesystem::path depfile = option("--depfile"); !depfile.empty()) {
    std::ofstream deps(depfile, std::ios::trunc);
    const std::filesystem::path target = option("--depfile-target");
    // Writes the target, then each input on its own continued line, e.g. "/b/app: \" followed by "
    // /s/res.manifest". With no inputs the rule is just "/b/app:".
    deps << DepfilePath(target.empty() ? output : target) << ":";
    for (const auto& input : inputs) deps << " \\\n  " << DepfilePath(input);
    deps << "\n";
    if (!deps) throw std::runtime_error("cannot write " + depfile.string());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  // Arguments pair up as option and value; a repeated option keeps its last value.
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  // An even argc means an odd count of arguments, so one option lacks its value. Exit code 2 marks
  // this usage error, and 1 marks any failure inside Run.
  if (argc % 2 == 0) {
    std::fprintf(stderr, "pv_pack_resources: every option takes a value\n");
    return 2;
  }
  try {
    return Run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pv_pack_resources: %s\n", error.what());
    return 1;
  }
}
