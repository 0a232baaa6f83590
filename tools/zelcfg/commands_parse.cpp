// "parse contacts|calendar|notes|messages FILE" (one row per record) and "vcard FILE" / "vcal
// FILE" / "vnote FILE" / "vmsg FILE" (one block per record, a line per property): reads the file
// with the PIM readers, shows the records as the public objects show them, the count and the
// reader's result; a bad file is a one-line error.
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/udp_log.h"
#include "pim/date_parse.h"
#include "pim/object_name.h"
#include "pim/osif_text.h"
#include "pim/prop_convert.h"
#include "pim/vcal_reader.h"
#include "pim/vcard_reader.h"
#include "pim/vmsg_reader.h"
#include "pim/vnote_reader.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/message_view.h"
#include "tools/zelcfg/terminal_text.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

// Turns a PIM file into readable text, with one table row or one block of lines per record. A Run
// function checks the arguments and calls ReadAndShow, which opens the file and has ReadFile pick
// the reader for the kind. The reader calls back an Add function per record, and that function
// appends to the ParseRun passed along as user data. Nothing is printed until reading has ended;
// then come the records, the count with the result, and the log lines gathered meanwhile. The exit
// code follows from the reader's result, so records read before a failure are still shown.
constexpr size_t kShownMessages = 10;
constexpr size_t kDescriptionChars = 40;
constexpr size_t kLabelColumn = 17;  // where the values of a record block start

enum class FileKind { Contacts, Calendar, Notes, Messages };

// Shared state of one read. Set blocks before the reader starts, because the callbacks test it per
// record to choose between table and blockText. records is raised before it is used, so numbering
// starts at 1, and the table's header row is not counted in it.
struct ParseRun {
  bool blocks = false;  // a block per record instead of a table row
  TextTable table;
  std::string blockText;
  size_t records = 0;
};

std::string Utf8(const WString& text) { return zel::text::Utf16ToUtf8(text); }

// The non-empty value components of one property as shown.
std::string PropText(tagProp* prop, const char* componentSeparator) {
  std::string one;
  size_t index = 0;
  // PropToSTR takes a position, so index has to move in step with the value pointer. Both advance
  // in the loop header, which keeps them together when an empty component is skipped: "", "Main
  // St", "Oslo" with ", " gives "Main St, Oslo".
  for (tagString* value = prop->pValues; value != nullptr; value = value->pNext, ++index) {
    const std::string part = Utf8(PropToSTR(prop, index));
    if (part.empty()) continue;
    if (!one.empty()) one += componentSeparator;
    one += part;
  }
  return one;
}

// Every value of every property of the list as shown, properties joined by "; ".
std::string ListText(tagProp* list, const char* componentSeparator) {
  std::string text;
  for (tagProp* prop = list; prop != nullptr; prop = prop->pNext) {
    const std::string one = PropText(prop, componentSeparator);
    // A property without text is passed over before the separator is added, so it leaves no stray
    // "; ". Two phone numbers 123 and 456 give "123; 456".
    if (one.empty()) continue;
    if (!text.empty()) text += "; ";
    text += one;
  }
  return text;
}

// Two outcomes only: a status other than OSIF_OBJECT_COMPLETE reads "warnings", an error code
// included.
std::string StatusText(tOSIF_ERROR status) { return status == OSIF_OBJECT_COMPLETE ? "ok" : "warnings"; }

// Looks at the first property of the list and ignores later ones. A missing property gives an
// empty text, which makes AddBlockLine leave out the line.
std::string DateText(tagProp* prop) {
  if (prop == nullptr) return "";
  const DATE date = PropToDATE(prop, false);
  SYSTEMTIME t{};
  // A value that does not convert to a date is shown as written instead of being hidden.
  if (date == OSIF_INVALID_DATE || !SystemTimeFromDate(date, &t)) return Utf8(PropToSTR(prop, 0));
  // The usual result is 16 characters, like "2024-03-05 09:07". SYSTEMTIME fields are 16 bits
  // wide, so even five digits in all five fields take 29 characters plus the terminator, which
  // fits in 32.
  char text[32];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
  return text;
}

// Makes a text fit one table cell: line breaks and tabs become spaces, one for one, so "\r\n"
// turns into two.
std::string Shortened(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  // The limit counts UTF-8 bytes, not characters, and the "..." comes on top of it. Exactly 40
  // bytes pass unchanged.
  if (text.size() <= kDescriptionChars) return text;
  // text[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut would
  // split a character, so it moves back. With a two-byte character at positions 39 and 40, cut
  // goes from 40 to 39 and the whole character is dropped.
  size_t cut = kDescriptionChars;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  return text.substr(0, cut) + "...";
}

std::string NameOf(int store, tagvObject* object) {
  WCHAR name[512];
  osif_GetObjectName(store, object, name, 512);
  return Utf8(name);
}

// How the value was written is no news to the user: the encoding and charset parameters go.
bool IsEncodingParam(const char* param) {
  // The last three are encodings in their own right because vCard 2.1 lets them stand without
  // "ENCODING=" in front.
  for (const char* name : {"CHARSET", "ENCODING", "QUOTED-PRINTABLE", "BASE64", "8BIT"})
    if (ContainsNoCase(param, name)) return true;
  return false;
}

// The other parameters of a property as written, e.g. " (WORK, VOICE)"; empty without any.
std::string ParamsText(const tagProp* prop) {
  std::string text;
  for (const tagString* param = prop->pParams; param != nullptr; param = param->pNext) {
    if (param->pszText == nullptr || IsEncodingParam(param->pszText)) continue;
    // The still empty text marks the first parameter kept, which opens the parenthesis; later ones
    // get a comma. Skipped parameters don't touch the text, so a leading CHARSET does no harm.
    text += text.empty() ? " (" : ", ";
    text += PrintableText(param->pszText);
  }
  return text.empty() ? text : text + ")";
}

// "  Label:" padded so that the values line up.
std::string LabelText(const char* label) {
  // "  Phone:" has 8 characters and gets 9 spaces, "  Organization:" has 15 and gets 2. A label of
  // 14 characters or more would reach the column and leave no space before its value, so a longer
  // label needs a larger kLabelColumn.
  std::string text = std::string("  ") + label + ":";
  if (text.size() < kLabelColumn) text.append(kLabelColumn - text.size(), ' ');
  return text;
}

// One line per property of the list, "  Label: value (params)"; nothing for an empty list.
void AddBlockLines(std::string& block, const char* label, tagProp* list, const char* componentSeparator) {
  for (tagProp* prop = list; prop != nullptr; prop = prop->pNext) {
    const std::string value = PropText(prop, componentSeparator);
    // The test is on the value alone, so a property with parameters but no value gives no line.
    if (!value.empty()) block += LabelText(label) + PrintableText(value) + ParamsText(prop) + "\n";
  }
}

// Leaves out the whole line for an empty value, so callers can pass absent fields without checking
// them first.
void AddBlockLine(std::string& block, const char* label, const std::string& value) {
  if (!value.empty()) block += LabelText(label) + PrintableText(value) + "\n";
}

// Raises the record count itself. AddContact returns right after calling it, so a contact is
// counted once in either form.
void AddContactBlock(ParseRun* run, tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR status) {
  tagProp* const* lists = object->card.pLists;
  std::string& block = run->blockText;
  block += "Contact " + std::to_string(++run->records) + " (" + StatusText(status) + ")\n";
  AddBlockLine(block, "Name", NameOf(store, object));
  AddBlockLines(block, "Phone", lists[VCARD_TEL], " ");
  // Empty address components are dropped by PropText, so an address without a post office box does
  // not begin with a comma.
  AddBlockLines(block, "Address", lists[VCARD_ADR], ", ");
  AddBlockLines(block, "E-mail", lists[VCARD_EMAIL], " ");
  AddBlockLines(block, "Organization", lists[VCARD_ORG], ", ");
  block += "\n";
}

void AddEntryBlock(ParseRun* run, tagvObject* object, tOSIF_ERROR status) {
  tagProp* const* lists = object->cal.pLists;
  // An entry that is not an event is treated as a to-do, here and in AddEntry.
  const bool event = object->cal.bEntryType == VCAL_ENTRY_EVENT;
  std::string& block = run->blockText;
  block += std::string(event ? "Event " : "To-do ") + std::to_string(++run->records) + " (" + StatusText(status) + ")\n";
  AddBlockLine(block, "Summary", ListText(lists[VCAL_SUMMARY], " "));
  AddBlockLine(block, "Description", ListText(lists[VCAL_DESCRIPTION], " "));
  AddBlockLine(block, "Start", DateText(lists[VCAL_DTSTART]));
  // Label and property are chosen by the same flag and have to change together: an event ends at
  // DTEND, a to-do is due at DUE.
  AddBlockLine(block, event ? "End" : "Due", DateText(lists[event ? VCAL_DTEND : VCAL_DUE]));
  if (event) AddBlockLine(block, "Location", ListText(lists[VCAL_LOCATION], " "));
  block += "\n";
}

// A text of several lines: the first after the label, the others lined up beneath it.
void AddBlockLinesOfText(std::string& block, const char* label, const std::string& text) {
  if (text.empty()) return;
  std::string indented = LabelText(label);
  size_t start = 0;
  // Splits before PrintableText is applied, so the line breaks become real output lines and
  // PrintableText gets pieces without them. "a\r\nb\n\nc" gives four lines, the third holding
  // nothing but the indentation.
  for (;;) {
    const size_t end = text.find_first_of("\r\n", start);
    indented += PrintableText(text.substr(start, end == std::string::npos ? std::string::npos : end - start)) + "\n";
    if (end == std::string::npos) break;
    // "\r\n" counts as one break and a lone "\r" or "\n" as one too. After a break at the very
    // end, start equals the size; the next search finds nothing and an empty last line closes the
    // text.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    indented.append(kLabelColumn, ' ');
  }
  block += indented;
}

void AddNoteBlock(ParseRun* run, tagvObject* object, tOSIF_ERROR status) {
  tagProp* const* lists = object->note.pLists;
  std::string& block = run->blockText;
  block += "Note " + std::to_string(++run->records) + " (" + StatusText(status) + ")\n";
  AddBlockLine(block, "Summary", ListText(lists[VNOTE_SUMMARY], " "));
  // The body is the one field that keeps its line structure; the other fields go out on a single
  // line.
  AddBlockLinesOfText(block, "Body", ListText(lists[VNOTE_BODY], " "));
  AddBlockLine(block, "Created", DateText(lists[VNOTE_DCREATED]));
  AddBlockLine(block, "Modified", DateText(lists[VNOTE_LAST_MODIFIED]));
  AddBlockLine(block, "Categories", ListText(lists[VNOTE_CATEGORIES], " "));
  AddBlockLine(block, "Class", ListText(lists[VNOTE_CLASS], " "));
  block += "\n";
}

// Callback for OSIF_ParseVCards. userData must be the ParseRun that ReadFile handed to the reader,
// since the cast is not checked.
void AddContact(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR status, void* userData) {
  auto* run = static_cast<ParseRun*>(userData);
  if (run->blocks) return AddContactBlock(run, store, object, status);
  tagProp* const* lists = object->card.pLists;
  // The cells follow the order of the header row that ReadFile adds for contacts; a new column has
  // to be added in both places.
  run->table.AddRow({std::to_string(++run->records), NameOf(store, object), ListText(lists[VCARD_TEL], " "),
                     ListText(lists[VCARD_EMAIL], " "), ListText(lists[VCARD_ADR], ", "),
                     ListText(lists[VCARD_ORG], ", "), StatusText(status)});
}

void AddEntry(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR status, void* userData) {
  auto* run = static_cast<ParseRun*>(userData);
  if (run->blocks) return AddEntryBlock(run, object, status);
  tagProp* const* lists = object->cal.pLists;
  const bool event = object->cal.bEntryType == VCAL_ENTRY_EVENT;
  // Events and to-dos share one table, so the END column holds a to-do's due date. The SUMMARY
  // column comes from NameOf here, whereas the block form reads the summary property itself.
  run->table.AddRow({std::to_string(++run->records), event ? "event" : "to-do", NameOf(store, object),
                     DateText(lists[VCAL_DTSTART]), DateText(lists[event ? VCAL_DTEND : VCAL_DUE]),
                     Shortened(ListText(lists[VCAL_DESCRIPTION], " ")), StatusText(status)});
}

// The store is unnamed because no note column needs it, but the parameter must stay for the
// function to fit the reader's callback type.
void AddNote(tOSIF_STOREID, tagvObject* object, tOSIF_ERROR status, void* userData) {
  auto* run = static_cast<ParseRun*>(userData);
  if (run->blocks) return AddNoteBlock(run, object, status);
  tagProp* const* lists = object->note.pLists;
  run->table.AddRow({std::to_string(++run->records), Shortened(ListText(lists[VNOTE_SUMMARY], " ")),
                     Shortened(ListText(lists[VNOTE_BODY], " ")), DateText(lists[VNOTE_DCREATED]),
                     DateText(lists[VNOTE_LAST_MODIFIED]), StatusText(status)});
}

void AddMessage(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR status, void* userData) {
  auto* run = static_cast<ParseRun*>(userData);
  // Counted up front because both forms below take the number as an argument.
  ++run->records;
  if (run->blocks)
    run->blockText += MessageBlock(run->records, store, object, StatusText(status));
  else
    run->table.AddRow(MessageRow(run->records, store, object, StatusText(status)));
}

// Words for the reader's overall result, as opposed to StatusText, which is for a single record.
// Codes without words of their own are shown as numbers.
std::string ResultText(tOSIF_ERROR result) {
  switch (result) {
    case OSIF_OBJECT_COMPLETE: return "complete";
    case OSIF_OBJECT_WARNINGS: return "complete with warnings";
    case OSIF_ERROR_NO_MEMORY: return "out of memory";
    default: return "error " + std::to_string(static_cast<int>(result));
  }
}

// What the output calls the records of a kind of file, one and several, and the file itself.
struct KindNames {
  const char* one;
  const char* several;
  const char* file;
};

KindNames NamesOf(FileKind kind) {
  switch (kind) {
    case FileKind::Contacts: return {"contact", "contacts", "contact"};
    case FileKind::Calendar: return {"calendar entry", "calendar entries", "calendar"};
    case FileKind::Notes: return {"note", "notes", "note"};
    case FileKind::Messages: return {"message", "messages", "message"};
  }
  return {"", "", ""};
}

// Keeps header, reader and callback of a kind together; they must agree, because the callbacks
// fill the columns by position. The header goes in before parsing so that it precedes the rows.
tOSIF_ERROR ReadFile(FILE* file, FileKind kind, ParseRun* run) {
  switch (kind) {
    case FileKind::Contacts:
      run->table.AddRow({"#", "NAME", "PHONES", "E-MAIL", "ADDRESS", "ORGANIZATION", "STATUS"});
      return OSIF_ParseVCards(file, AddContact, run);
    case FileKind::Calendar:
      run->table.AddRow({"#", "TYPE", "SUMMARY", "START", "END", "DESCRIPTION", "STATUS"});
      return OSIF_ParseVCalendars(file, u"", AddEntry, run);
    case FileKind::Notes:
      run->table.AddRow({"#", "SUMMARY", "BODY", "CREATED", "MODIFIED", "STATUS"});
      return OSIF_ParseVNotes(file, AddNote, run);
    case FileKind::Messages:
      run->table.AddRow(MessageRowHeader());
      return OSIF_ParseVMsgs(file, AddMessage, run);
  }
  // Reached only with a value outside the enum; ReadAndShow then reports a failure.
  return OSIF_ERROR_EOF;
}

// Reads the file as records of the kind and prints what the run collected.
int ReadAndShow(CommandContext& context, const std::string& path, FileKind kind, bool blocks) {
  // Binary mode, so that the reader gets the file's bytes with no line end translation.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Fail(context, kExitFailure, "cannot open '" + path + "'");

  // The reader's messages tell what it skipped or dropped.
  std::mutex messagesMutex;
  std::vector<std::string> messages;
  // The observer holds references to the two locals above. The lock keeps the vector whole if
  // messages come from more than one thread.
  zel::core::SetLogMsgObserver([&](int, std::string_view text) {
    std::lock_guard<std::mutex> lock(messagesMutex);
    messages.emplace_back(text);
  });
  ParseRun run;
  run.blocks = blocks;
  const tOSIF_ERROR result = ReadFile(file, kind, &run);
  // Has to happen before this function returns, or later log messages would be written to locals
  // that are gone. From here on messages is used without the lock.
  zel::core::SetLogMsgObserver(nullptr);
  std::fclose(file);

  // Without a record nothing but the count line is printed, which also keeps a table with just its
  // header off the screen.
  if (run.records > 0 && blocks) context.out << run.blockText;
  if (run.records > 0 && !blocks) run.table.Write(context.out);
  const KindNames names = NamesOf(kind);
  const char* noun = run.records == 1 ? names.one : names.several;
  context.out << run.records << " " << noun << ", " << ResultText(result) << "\n";
  const bool succeeded = result == OSIF_OBJECT_COMPLETE || result == OSIF_OBJECT_WARNINGS;
  // The record views keep a file that cannot be read to its one error line.
  if (blocks && !succeeded && run.records == 0) messages.clear();
  // At most ten messages are shown and the rest are counted: 13 give ten lines and "... and 3
  // more".
  for (size_t i = 0; i < messages.size() && i < kShownMessages; ++i)
    context.err << "  " << PrintableText(messages[i]) << "\n";
  if (messages.size() > kShownMessages) context.err << "  ... and " << messages.size() - kShownMessages << " more\n";
  if (succeeded) return kExitOk;
  // Tells a file that gave nothing from one that failed partway. In the second case the records
  // already read stand above the error, and the exit code still reports failure.
  const std::string what = run.records == 0 ? std::string("is not a readable ") + names.file + " file"
                                            : std::string("has objects that could not be read");
  return Fail(context, kExitFailure, "'" + path + "' " + what + " (" + ResultText(result) + ")");
}

int RunParse(CommandContext& context) {
  constexpr std::pair<const char*, FileKind> kKinds[] = {
      {"contacts", FileKind::Contacts}, {"calendar", FileKind::Calendar}, {"notes", FileKind::Notes},
      {"messages", FileKind::Messages}};
  // A wrong number of arguments and an unknown kind both fall through to the usage line.
  if (context.args.size() == 2)
    for (const auto& [word, kind] : kKinds)
      if (context.args[0] == word) return ReadAndShow(context, context.args[1], kind, false);
  return Fail(context, kExitUsage, "usage: zelcfg parse contacts|calendar|notes|messages FILE");
}

// Like the three functions below, fixes the kind and asks for blocks, so the file name is the sole
// argument.
int RunVCard(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg vcard FILE");
  return ReadAndShow(context, context.args[0], FileKind::Contacts, true);
}

int RunVCal(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg vcal FILE");
  return ReadAndShow(context, context.args[0], FileKind::Calendar, true);
}

int RunVNote(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg vnote FILE");
  return ReadAndShow(context, context.args[0], FileKind::Notes, true);
}

int RunVMsg(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg vmsg FILE");
  return ReadAndShow(context, context.args[0], FileKind::Messages, true);
}

constexpr Command kParseCommands[] = {
    {"parse", "read a contact, calendar, note or message file: parse contacts|calendar|notes|messages FILE", RunParse,
     false},
    {"vcard", "show each contact of a contact file: vcard FILE", RunVCard, false},
    {"vcal", "show each event and to-do of a calendar file: vcal FILE", RunVCal, false},
    {"vnote", "show each note of a note file: vnote FILE", RunVNote, false},
    {"vmsg", "show each message of a message file (.vmg): vmsg FILE", RunVMsg, false},
};

}  // namespace

// The span refers to an array with static storage, so it stays valid for the whole run of the
// program.
std::span<const Command> ParseCommands() { return kParseCommands; }

}  // namespace zelcfg
