// "parse contacts FILE" and "parse calendar FILE": reads a contact or calendar file with the
// PIM readers and prints one row per record as the public objects show it, the count and
// the reader's result; a file that is not one of them is a one-line error.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/udp_log.h"
#include "pim/date_parse.h"
#include "pim/object_name.h"
#include "pim/prop_convert.h"
#include "pim/vcal_reader.h"
#include "pim/vcard_reader.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/terminal_text.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

constexpr size_t kShownMessages = 10;
constexpr size_t kDescriptionChars = 40;

struct ParseRun {
  TextTable table;
  size_t records = 0;
};

std::string Utf8(const WString& text) { return zel::text::Utf16ToUtf8(text); }

// Every value of every property of the list as shown, properties joined by "; ".
std::string ListText(tagProp* list, const char* componentSeparator) {
  std::string text;
  for (tagProp* prop = list; prop != nullptr; prop = prop->pNext) {
    std::string one;
    size_t index = 0;
    for (tagString* value = prop->pValues; value != nullptr; value = value->pNext, ++index) {
      const std::string part = Utf8(PropToSTR(prop, index));
      if (part.empty()) continue;
      if (!one.empty()) one += componentSeparator;
      one += part;
    }
    if (one.empty()) continue;
    if (!text.empty()) text += "; ";
    text += one;
  }
  return text;
}

std::string StatusText(tOSIF_ERROR status) { return status == OSIF_OBJECT_COMPLETE ? "ok" : "warnings"; }

std::string DateText(tagProp* prop) {
  if (prop == nullptr) return "";
  const DATE date = PropToDATE(prop, false);
  SYSTEMTIME t{};
  if (date == OSIF_INVALID_DATE || !SystemTimeFromDate(date, &t)) return Utf8(PropToSTR(prop, 0));
  char text[32];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
  return text;
}

std::string Shortened(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  if (text.size() <= kDescriptionChars) return text;
  size_t cut = kDescriptionChars;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  return text.substr(0, cut) + "...";
}

std::string NameOf(int store, tagvObject* object) {
  WCHAR name[512];
  osif_GetObjectName(store, object, name, 512);
  return Utf8(name);
}

void AddContact(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR status, void* userData) {
  auto* run = static_cast<ParseRun*>(userData);
  tagProp* const* lists = object->card.pLists;
  run->table.AddRow({std::to_string(++run->records), NameOf(store, object), ListText(lists[VCARD_TEL], " "),
                     ListText(lists[VCARD_EMAIL], " "), ListText(lists[VCARD_ADR], ", "),
                     ListText(lists[VCARD_ORG], ", "), StatusText(status)});
}

void AddEntry(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR status, void* userData) {
  auto* run = static_cast<ParseRun*>(userData);
  tagProp* const* lists = object->cal.pLists;
  const bool event = object->cal.bEntryType == VCAL_ENTRY_EVENT;
  run->table.AddRow({std::to_string(++run->records), event ? "event" : "to-do", NameOf(store, object),
                     DateText(lists[VCAL_DTSTART]), DateText(lists[event ? VCAL_DTEND : VCAL_DUE]),
                     Shortened(ListText(lists[VCAL_DESCRIPTION], " ")), StatusText(status)});
}

std::string ResultText(tOSIF_ERROR result) {
  switch (result) {
    case OSIF_OBJECT_COMPLETE: return "complete";
    case OSIF_OBJECT_WARNINGS: return "complete with warnings";
    case OSIF_ERROR_NO_MEMORY: return "out of memory";
    default: return "error " + std::to_string(static_cast<int>(result));
  }
}

int RunParse(CommandContext& context) {
  const bool contacts = context.args.size() == 2 && context.args[0] == "contacts";
  const bool calendar = context.args.size() == 2 && context.args[0] == "calendar";
  if (!contacts && !calendar) return Fail(context, kExitUsage, "usage: zelcfg parse contacts|calendar FILE");
  const std::string& path = context.args[1];
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Fail(context, kExitFailure, "cannot open '" + path + "'");

  // The reader's messages tell what it skipped or dropped.
  std::mutex messagesMutex;
  std::vector<std::string> messages;
  zel::core::SetLogMsgObserver([&](int, std::string_view text) {
    std::lock_guard<std::mutex> lock(messagesMutex);
    messages.emplace_back(text);
  });
  ParseRun run;
  if (contacts)
    run.table.AddRow({"#", "NAME", "PHONES", "E-MAIL", "ADDRESS", "ORGANIZATION", "STATUS"});
  else
    run.table.AddRow({"#", "TYPE", "SUMMARY", "START", "END", "DESCRIPTION", "STATUS"});
  const tOSIF_ERROR result =
      contacts ? OSIF_ParseVCards(file, AddContact, &run) : OSIF_ParseVCalendars(file, u"", AddEntry, &run);
  zel::core::SetLogMsgObserver(nullptr);
  std::fclose(file);

  if (run.records > 0) run.table.Write(context.out);
  const bool one = run.records == 1;
  const char* noun = contacts ? (one ? "contact" : "contacts") : (one ? "calendar entry" : "calendar entries");
  context.out << run.records << " " << noun << ", " << ResultText(result) << "\n";
  for (size_t i = 0; i < messages.size() && i < kShownMessages; ++i)
    context.err << "  " << PrintableText(messages[i]) << "\n";
  if (messages.size() > kShownMessages) context.err << "  ... and " << messages.size() - kShownMessages << " more\n";
  if (result == OSIF_OBJECT_COMPLETE || result == OSIF_OBJECT_WARNINGS) return kExitOk;
  const std::string what = run.records == 0 ? std::string("is not a readable ") + (contacts ? "contact" : "calendar") + " file"
                                            : std::string("has objects that could not be read");
  return Fail(context, kExitFailure, "'" + path + "' " + what + " (" + ResultText(result) + ")");
}

constexpr Command kParseCommands[] = {
    {"parse", "read a contact or calendar file: parse contacts|calendar FILE", RunParse, false},
};

}  // namespace

std::span<const Command> ParseCommands() { return kParseCommands; }

}  // namespace zelcfg
