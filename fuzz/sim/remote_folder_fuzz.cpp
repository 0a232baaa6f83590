// Fuzzes what the simulated file-transfer server reads from outside: a scenario device's
// "remoteFolder" text, and the host names in a device's folder tree. Every name the server
// lists must come back, through the remote file browser's listing reader, as a document that
// reads without error and holds each name once, decoded to what the host holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ftp/display_name.h"
#include "ftp/listing_parser.h"
#include "platform/text/utf.h"
#include "sim/json_reader.h"
#include "sim/remote_fs.h"
#include "sim/scenario_loader.h"
#include "sim/scenario_remote_folder.h"

namespace {
constexpr size_t kMaxNames = 32;
constexpr size_t kMaxNameBytes = 255;

void Require(bool condition) {
  if (!condition) std::abort();
}

const std::filesystem::path& ScratchRoot() {
  static const std::filesystem::path root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-fuzz-remote-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr);
    return std::filesystem::path(pattern);
  }();
  return root;
}

void CheckRemoteFolderText(const std::string& text) {
  const sim::Json document = {{"devices", {{{"address", "02:5a:11:c0:10:01"}, {"remoteFolder", text}}}}};
  sim::Scenario scenario;
  const std::string json = document.dump(-1, ' ', false, sim::Json::error_handler_t::replace);
  const sim::LoadResult result = sim::ParseScenario(json, &scenario);
  if (!result.ok) {
    Require(!result.error.empty() && result.error.find('\n') == std::string::npos);
    return;
  }
  Require(scenario.devices.size() == 1);
  const std::string& folder = scenario.devices[0].remoteFolder;
  Require(folder.size() <= sim::kMaxRemoteFolderBytes);
  for (char c : folder) Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

bool UsableHostName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameBytes && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (size_t start = 0; start <= input.size() && lines.size() < kMaxNames;) {
    const size_t end = std::min(input.find('\n', start), input.size());
    lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  if (!lines.empty()) CheckRemoteFolderText(lines.front());

  const std::filesystem::path dir = ScratchRoot() / "tree";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  std::map<std::string, bool> made;  // host name -> is a folder
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& name = lines[i];
    if (!UsableHostName(name) || made.contains(name)) continue;
    const bool folder = i % 2 == 1;
    const std::filesystem::path path = dir / name;
    const bool created = folder ? std::filesystem::create_directory(path, ec) : std::ofstream(path).good();
    if (created && std::filesystem::exists(path, ec)) made[name] = folder;
  }

  const std::u16string listing = sim::BuildFolderListing(dir, false);
  std::vector<FolderListingEntry> entries;
  Require(ReadFolderListing(listing.c_str(), listing.size(), entries) == ERROR_SUCCESS);
  Require(entries.size() == made.size() + 1);  // and the parent-folder element
  Require(entries.front().szName[0] == 0 && entries.front().fIsFolder == 1);
  for (const auto& [name, folder] : made) {
    bool illFormed = false;
    const std::u16string wide = zel::text::Utf8ToUtf16(name, &illFormed);
    // Bad UTF-8 is listed with U+FFFD in its place, and a raw name longer than the entry's
    // buffer is cut: neither can be compared with the host's name.
    size_t escapedLength = wide.size();
    for (char16_t c : wide) escapedLength += c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'' ? 5 : 0;
    if (illFormed || escapedLength >= LISTING_NAME_CCH) continue;
    bool found = false;
    for (size_t i = 1; i < entries.size() && !found; ++i) {
      WString display;
      DecodeXmlName(entries[i].szName, display);
      found = display == wide && entries[i].fIsFolder == (folder ? 1u : 0u);
    }
    Require(found);
  }
  return 0;
}
