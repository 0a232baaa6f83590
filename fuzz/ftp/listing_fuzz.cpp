// libFuzzer target for the folder-listing reader and the merge into the folder tree. The
// input is a listing as a device sends it: UTF-16 with a byte-order mark, else UTF-8. Any
// input ends in one of the reader's codes; a refused one leaves the tree as it was.
#include <cstdlib>
#include <string>
#include <vector>

#include "ftp/folder_item.h"
#include "ftp/listing_parser.h"
#include "ftp/remote_name.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry_setup.h"
#include "platform/text/utf.h"

namespace {

std::u16string Decode(const uint8_t* data, size_t size) {
  if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
    const bool little = data[0] == 0xFF;
    std::u16string text;
    for (size_t i = 2; i + 1 < size; i += 2)
      text.push_back(static_cast<char16_t>(little ? data[i] | (data[i + 1] << 8) : (data[i] << 8) | data[i + 1]));
    return text;
  }
  return zel::text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
}

// The children as (pointer, display name), to compare the tree before and after.
std::vector<std::pair<CFolderItem*, std::u16string>> Snapshot(CFolderItem& item) {
  std::vector<std::pair<CFolderItem*, std::u16string>> out;
  for (size_t i = 0; i < item.GetChildCount(); ++i)
    out.emplace_back(item.GetChild(i), item.GetChild(i)->GetDisplayName());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zel::registry::UseInMemoryRegistry();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = Decode(data, size);
  std::vector<FolderListingEntry> entries;
  const DWORD dwRead = ReadFolderListing(text.c_str(), text.size(), entries);
  if (dwRead != ERROR_SUCCESS && dwRead != ERROR_INVALID_DATA && dwRead != ERROR_FILE_TOO_LARGE) std::abort();
  if (dwRead != ERROR_SUCCESS && !entries.empty()) std::abort();

  // Once into a folder that holds a listing already, then again: the second merge meets the
  // first one's items.
  CFolderItem folder;
  static const std::u16string kKnown =
      u"<folder-listing><folder name=\"A\"/><file name=\"b&amp;c\" size=\"1\"/></folder-listing>";
  if (folder.ParseFolderListing(kKnown.c_str(), kKnown.size()) != ERROR_SUCCESS) std::abort();
  for (int pass = 0; pass < 2; ++pass) {
    const auto before = Snapshot(folder);
    const DWORD dwParse = folder.ParseFolderListing(text.c_str(), text.size());
    if (dwParse != dwRead) std::abort();
    if (dwParse != ERROR_SUCCESS) {
      if (Snapshot(folder) != before) std::abort();
      continue;
    }
    for (size_t i = 0; i < folder.GetChildCount(); ++i) {
      CFolderItem* child = folder.GetChild(i);
      if (!IsSafeRemoteName(child->GetDisplayNameW()) || child->GetParent() != &folder) std::abort();
    }
  }
  return 0;
}
