// Throughput of the folder-listing reader and of listings merged into the folder tree, on a
// generated 10,000-entry document, beside a plain parse of the same document (as UTF-8) into
// a DOM by libxml2 that reads the same attributes.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

#include "ftp/folder_item.h"
#include "ftp/listing_parser.h"
#include "platform/registry/registry_setup.h"
#include "platform/text/utf.h"

namespace {

constexpr int kEntries = 10000;

std::u16string GeneratedListing() {
  std::u16string doc =
      u"<?xml version=\"1.0\"?>\r\n<!DOCTYPE folder-listing SYSTEM \"obex-folder-listing.dtd\">\r\n"
      u"<folder-listing version=\"1.0\">\r\n<parent-folder/>\r\n";
  for (int i = 0; i < kEntries; ++i) {
    const std::u16string n = zel::text::Utf8ToUtf16(std::to_string(i));
    if (i % 20 == 0) {
      doc += u"<folder name=\"Album " + n + u"\" modified=\"20230115T101500\" user-perm=\"RW\"/>\r\n";
    } else {
      doc += u"<file name=\"IMG_" + n + (i % 7 == 0 ? u" &amp; friends" : u"") + u".jpg\" size=\"" + n +
             u"4096\" modified=\"20230115T101500Z\" created=\"20221201T080000\" user-perm=\"RWD\" "
             u"group-perm=\"R\" other-perm=\"R\"/>\r\n";
    }
  }
  return doc + u"</folder-listing>\r\n";
}

const std::u16string& Listing() {
  static const std::u16string doc = GeneratedListing();
  return doc;
}

void Count(benchmark::State& state, size_t bytes) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntries);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ReadFolderListing(benchmark::State& state) {
  const std::u16string& doc = Listing();
  std::vector<FolderListingEntry> entries;
  for (auto _ : state) {
    if (ReadFolderListing(doc.c_str(), doc.size(), entries) != 0 || entries.size() != kEntries + 1)
      state.SkipWithError("listing refused");
    benchmark::DoNotOptimize(entries.data());
  }
  Count(state, doc.size() * sizeof(char16_t));
}
BENCHMARK(BM_ReadFolderListing)->Unit(benchmark::kMillisecond);

// A first listing: every entry becomes a new item.
void BM_ParseFolderListingNew(benchmark::State& state) {
  const std::u16string& doc = Listing();
  for (auto _ : state) {
    CFolderItem folder;
    if (folder.ParseFolderListing(doc.c_str(), doc.size()) != 0 || folder.GetChildCount() != kEntries)
      state.SkipWithError("listing refused");
  }
  Count(state, doc.size() * sizeof(char16_t));
}
BENCHMARK(BM_ParseFolderListingNew)->Unit(benchmark::kMillisecond);

// The same folder listed again: every entry finds its item among the old children.
void BM_ParseFolderListingAgain(benchmark::State& state) {
  const std::u16string& doc = Listing();
  CFolderItem folder;
  folder.ParseFolderListing(doc.c_str(), doc.size());
  for (auto _ : state) {
    if (folder.ParseFolderListing(doc.c_str(), doc.size()) != 0 || folder.GetChildCount() != kEntries)
      state.SkipWithError("listing refused");
  }
  Count(state, doc.size() * sizeof(char16_t));
}
BENCHMARK(BM_ParseFolderListingAgain)->Unit(benchmark::kMillisecond);

// The folder listed again in the opposite order, the longest search for each old item.
void BM_ParseFolderListingReordered(benchmark::State& state) {
  const std::u16string& doc = Listing();
  std::u16string reversed = u"<folder-listing>";
  {
    std::vector<FolderListingEntry> entries;
    ReadFolderListing(doc.c_str(), doc.size(), entries);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      reversed += std::u16string(it->fIsFolder ? u"<folder" : u"<file") + u" name=\"" + it->szName + u"\"/>";
    reversed += u"</folder-listing>";
  }
  CFolderItem folder;
  folder.ParseFolderListing(doc.c_str(), doc.size());
  bool forward = false;
  for (auto _ : state) {
    const std::u16string& next = forward ? doc : reversed;
    forward = !forward;
    if (folder.ParseFolderListing(next.c_str(), next.size()) != 0 || folder.GetChildCount() != kEntries)
      state.SkipWithError("listing refused");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntries);
}
BENCHMARK(BM_ParseFolderListingReordered)->Unit(benchmark::kMillisecond);

// libxml2 on the UTF-8 form, no network, no DTD: the DOM and the attributes an entry needs.
void BM_Libxml2Dom(benchmark::State& state) {
  const std::string doc = zel::text::Utf16ToUtf8(Listing());
  static const char* const kAttrs[] = {"name", "size", "modified", "created", "accessed",
                                       "user-perm", "group-perm", "other-perm"};
  for (auto _ : state) {
    xmlDocPtr xml = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (xml == nullptr) {
      state.SkipWithError("libxml2 refused the document");
      break;
    }
    size_t entries = 0;
    for (xmlNodePtr node = xmlDocGetRootElement(xml)->children; node != nullptr; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      ++entries;
      for (const char* attr : kAttrs) {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attr));
        benchmark::DoNotOptimize(value);
        xmlFree(value);
      }
    }
    xmlFreeDoc(xml);
    if (entries != kEntries + 1) state.SkipWithError("libxml2 lost entries");
  }
  Count(state, doc.size());
}
BENCHMARK(BM_Libxml2Dom)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Listings read the caching setting; a private registry keeps the user's one out of it.
  zel::registry::UseInMemoryRegistry();
  xmlInitParser();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  xmlCleanupParser();
  return 0;
}
