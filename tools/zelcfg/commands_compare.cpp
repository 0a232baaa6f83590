// "compare contacts|calendar FILE1 FILE2": reads both files and compares their records pair by
// pair (the first of each file, the second, ...) as a synchronisation engine compares two
// versions of a record: "same" or "differs" per pair, then the counts.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pim/object_name.h"
#include "pim/object_release.h"
#include "pim/record_compare.h"
#include "pim/record_copy.h"
#include "pim/vcal_reader.h"
#include "pim/vcard_reader.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

constexpr const char* kUsage = "usage: zelcfg compare contacts|calendar FILE1 FILE2";

// A record kept past the reader's callback, with its name as shown.
struct KeptRecord {
  int store = OSIF_STORE_PHONEBOOK;
  tagvObject record{};
  std::string name;
  ~KeptRecord() { FreeObject(store, &record); }
};

struct ReadRun {
  std::vector<std::unique_ptr<KeptRecord>> records;
  bool copyFailed = false;
};

void Keep(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR, void* userData) {
  auto* run = static_cast<ReadRun*>(userData);
  auto kept = std::make_unique<KeptRecord>();
  kept->store = store;
  WCHAR name[512];
  osif_GetObjectName(store, object, name, 512);
  kept->name = zel::text::Utf16ToUtf8(name);
  if (CopyObject(store, object, &kept->record) != OSIF_SUCCESS) run->copyFailed = true;
  run->records.push_back(std::move(kept));
}

// Reads the file's records; false after writing the one-line error.
bool ReadRecords(CommandContext& context, const std::string& path, bool calendar, ReadRun* run, int* exit) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *exit = Fail(context, kExitFailure, "cannot open '" + path + "'");
    return false;
  }
  const tOSIF_ERROR result = calendar ? OSIF_ParseVCalendars(file, u"", Keep, run) : OSIF_ParseVCards(file, Keep, run);
  std::fclose(file);
  if (result != OSIF_OBJECT_COMPLETE && result != OSIF_OBJECT_WARNINGS) {
    const char* kind = calendar ? "calendar" : "contact";
    *exit = Fail(context, kExitFailure,
                 "'" + path + "' " +
                     (run->records.empty() ? std::string("is not a readable ") + kind + " file"
                                           : std::string("has objects that could not be read")) +
                     " (error " + std::to_string(static_cast<int>(result)) + ")");
    return false;
  }
  if (run->copyFailed) {
    *exit = Fail(context, kExitFailure, "cannot keep the records of '" + path + "' (out of memory or disk)");
    return false;
  }
  return true;
}

int RunCompare(CommandContext& context) {
  if (context.args.size() != 3 || (context.args[0] != "contacts" && context.args[0] != "calendar"))
    return Fail(context, kExitUsage, kUsage);
  const bool calendar = context.args[0] == "calendar";
  const int store = calendar ? OSIF_STORE_CALENDAR : OSIF_STORE_PHONEBOOK;
  ReadRun first;
  ReadRun second;
  int exit = kExitOk;
  if (!ReadRecords(context, context.args[1], calendar, &first, &exit)) return exit;
  if (!ReadRecords(context, context.args[2], calendar, &second, &exit)) return exit;

  TextTable table;
  table.AddRow({"#", "FILE1", "FILE2", "RESULT"});
  size_t same = 0;
  size_t differ = 0;
  const size_t pairs = std::max(first.records.size(), second.records.size());
  for (size_t i = 0; i < pairs; ++i) {
    const KeptRecord* a = i < first.records.size() ? first.records[i].get() : nullptr;
    const KeptRecord* b = i < second.records.size() ? second.records[i].get() : nullptr;
    std::string result = a == nullptr ? "only in FILE2" : b == nullptr ? "only in FILE1" : "";
    if (result.empty()) {
      const bool differs = CompareObjects(store, &a->record, &b->record);
      result = differs ? "differs" : "same";
      ++(differs ? differ : same);
    }
    table.AddRow({std::to_string(i + 1), a != nullptr ? a->name : "-", b != nullptr ? b->name : "-", result});
  }
  if (pairs > 0) table.Write(context.out);
  context.out << same << " same, " << differ << " differ";
  if (first.records.size() != second.records.size())
    context.out << ", " << (pairs - std::min(first.records.size(), second.records.size())) << " without a partner";
  context.out << "\n";
  return kExitOk;
}

constexpr Command kCompareCommands[] = {
    {"compare", "compare the records of two contact or calendar files pair by pair: compare contacts|calendar FILE1 FILE2",
     RunCompare, false},
};

}  // namespace

std::span<const Command> CompareCommands() { return kCompareCommands; }

}  // namespace zelcfg
