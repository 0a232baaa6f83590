// Message rows and blocks.
#include "tools/zelcfg/message_view.h"

#include <cstdio>

#include "pim/prop_convert.h"
#include "pim/prop_list.h"
#include "pim/store_names.h"
#include "pim/string_convert.h"
#include "platform/base/win_error.h"
#include "platform/file/path_map.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/terminal_text.h"

namespace zelcfg {
namespace {

constexpr size_t kLabelColumn = 17;
constexpr size_t kFirstLineChars = 40;

std::string Utf8(const WString& text) { return zel::text::Utf16ToUtf8(text); }

std::string Raw(const tagString* node) { return node != nullptr && node->pszText != nullptr ? node->pszText : ""; }

// Every property of a header list with its components rejoined, properties joined by ", ".
std::string HeaderText(tagProp* list) {
  std::string text;
  for (tagProp* prop = list; prop != nullptr; prop = prop->pNext) {
    std::string one;
    size_t index = 0;
    for (tagString* value = prop->pValues; value != nullptr; value = value->pNext, ++index) {
      if (index > 0) one += ";";
      one += Utf8(PropToSTR(prop, index));
    }
    if (one.empty()) continue;
    if (!text.empty()) text += ", ";
    text += one;
  }
  return text;
}

std::string FolderText(tOSIF_STOREID store, tagvObject* object) {
  const std::string folder = Utf8(StringToSTR(object->msg.pStrings[VMSG_BT_FOLDER]));
  const std::string storeName = Utf8(osif_GetStoreName(store));
  return folder.empty() ? storeName : folder + " (" + storeName + ")";
}

// The size of the data a BASE64 file carries.
long long DecodedBytesOfFile(const WCHAR* path) {
  std::string host;
  if (zel::file::ToHostPath(path, &host) != ERROR_SUCCESS) return -1;
  FILE* file = std::fopen(host.c_str(), "rb");
  if (file == nullptr) return -1;
  long long letters = 0;
  long long padding = 0;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/') ++letters;
    if (c == '=') ++padding;
  }
  std::fclose(file);
  return (letters + padding) / 4 * 3 - padding;
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find_first_of("\r\n"));
  if (line.size() <= kFirstLineChars) return line;
  size_t cut = kFirstLineChars;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  return line.substr(0, cut) + "...";
}

// "text/plain, quoted-printable, 57 bytes: first line" or "..., attachment 768 bytes (name)".
std::string PartText(tagContent* part) {
  const std::string type = Raw(part->pContentType);
  std::string text = type.empty() ? "text/plain" : type.substr(0, type.find(';'));
  const std::string encoding = Raw(part->pTransferEncoding);
  if (!encoding.empty()) text += ", " + encoding;
  tagProp* body = part->pBody;
  if (body != nullptr && body->pAttachment != nullptr && body->pAttachment->pszPath != nullptr) {
    text += ", attachment " + std::to_string(DecodedBytesOfFile(body->pAttachment->pszPath)) + " bytes";
    WCHAR name[MAX_PATH] = {};
    if (GetNameParam(part->pContentType != nullptr ? part->pContentType->pszText : nullptr, name, MAX_PATH) != 0)
      text += " (" + Utf8(name) + ")";
    return text;
  }
  const std::string shown = Utf8(ContentToSTR(part));
  text += ", " + std::to_string(shown.size()) + " bytes";
  if (!shown.empty()) text += ": " + FirstLine(shown);
  return text;
}

size_t PartCount(const tagvObject* object) {
  size_t count = 0;
  for (const tagContent* part = object->msg.pContent; part != nullptr; part = part->pNext) ++count;
  return count;
}

void AddLine(std::string& block, const std::string& label, const std::string& value) {
  if (value.empty()) return;
  std::string line = "  " + label + ":";
  if (line.size() < kLabelColumn) line.append(kLabelColumn - line.size(), ' ');
  block += line + PrintableText(value) + "\n";
}

}  // namespace

std::vector<std::string> MessageRowHeader() { return {"#", "FOLDER", "FROM", "TO", "SUBJECT", "DATE", "PARTS", "STATUS"}; }

std::vector<std::string> MessageRow(size_t number, tOSIF_STOREID store, tagvObject* object, const std::string& status) {
  tagProp* const* lists = object->msg.pLists;
  return {std::to_string(number),        FolderText(store, object),      HeaderText(lists[VMSG_FROM]),
          HeaderText(lists[VMSG_TO]),    HeaderText(lists[VMSG_SUBJECT]), HeaderText(lists[VMSG_DATE]),
          std::to_string(PartCount(object)), status};
}

std::string MessageBlock(size_t number, tOSIF_STOREID store, tagvObject* object, const std::string& status) {
  tagProp* const* lists = object->msg.pLists;
  std::string block = "Message " + std::to_string(number) + " (" + status + ")\n";
  AddLine(block, "Folder", FolderText(store, object));
  AddLine(block, "Status", Utf8(StringToSTR(object->msg.pStrings[VMSG_IRMC_STATUS])));
  AddLine(block, "From", HeaderText(lists[VMSG_FROM]));
  AddLine(block, "To", HeaderText(lists[VMSG_TO]));
  AddLine(block, "Cc", HeaderText(lists[VMSG_CC]));
  AddLine(block, "Subject", HeaderText(lists[VMSG_SUBJECT]));
  AddLine(block, "Date", HeaderText(lists[VMSG_DATE]));
  size_t index = 0;
  for (tagContent* part = object->msg.pContent; part != nullptr; part = part->pNext)
    AddLine(block, "Part " + std::to_string(++index), PartText(part));
  return block + "\n";
}

}  // namespace zelcfg
