// List primitives of the PIM records.
#include "pim/prop_list.h"

#include <cstring>

#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/osif_text.h"
#include "platform/text/utf.h"

tagString* NewString(tagString** slot) {
  auto* node = static_cast<tagString*>(OSIF_Alloc(sizeof(tagString)));
  if (node == nullptr) return nullptr;
  node->bOwned = 1;
  if (slot != nullptr) *slot = node;
  return node;
}

void SetStringValue(char** slot, char* text) {
  if (slot == nullptr) {
    OSIF_Free(text);
    return;
  }
  OSIF_Free(*slot);
  *slot = text;
}

void CopyStringValue(char** slot, const char* text) { SetStringValue(slot, OSIF_StrDup(text)); }

tagProp* AppendProp(tagProp** list) {
  if (list == nullptr) return nullptr;
  auto* prop = static_cast<tagProp*>(OSIF_Alloc(sizeof(tagProp)));
  if (prop == nullptr) return nullptr;
  tagProp** tail = list;
  while (*tail != nullptr) tail = &(*tail)->pNext;
  *tail = prop;
  return prop;
}

namespace {
tagString** ListTail(tagString** list) {
  while (*list != nullptr) list = &(*list)->pNext;
  return list;
}
}  // namespace

namespace {
// Appends a copy of the first length bytes of text as a new parameter node.
void AddPropParamOf(tagProp* prop, const char* text, size_t length) {
  char* copy = OSIF_StrNDup(text, length);
  if (copy == nullptr) return;
  tagString* node = NewString(ListTail(&prop->pParams));
  if (node == nullptr) {
    OSIF_Free(copy);
    return;
  }
  node->pszText = copy;
}
}  // namespace

void AddPropParam(tagProp* prop, const char* text) {
  if (prop == nullptr || text == nullptr) return;
  AddPropParamOf(prop, text, std::strlen(text));
}

void AddPropValue(tagProp* prop, char* text, size_t index) {
  if (prop == nullptr || text == nullptr) {
    OSIF_Free(text);
    return;
  }
  tagString** slot = &prop->pValues;
  for (size_t i = 0;; ++i) {
    if (*slot == nullptr && NewString(slot) == nullptr) {
      OSIF_Free(text);
      return;
    }
    if (i == index) break;
    slot = &(*slot)->pNext;
  }
  SetStringValue(&(*slot)->pszText, text);
}

void FileToProp(LPCWSTR path, tagProp* prop) {
  if (prop == nullptr || path == nullptr) return;
  FreeAttachment(prop->pAttachment);
  prop->pAttachment = nullptr;
  const size_t length = zel::text::WideLength(path);
  auto* copy = static_cast<WCHAR*>(OSIF_Alloc((length + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return;
  std::memcpy(copy, path, length * sizeof(WCHAR));
  auto* attachment = static_cast<tagAttachment*>(OSIF_Alloc(sizeof(tagAttachment)));
  if (attachment == nullptr) {
    OSIF_Free(copy);
    return;
  }
  attachment->pszPath = copy;
  prop->pAttachment = attachment;
}

char* NextValueToken(char** cursor) {
  if (cursor == nullptr || *cursor == nullptr) return nullptr;
  char* token = *cursor;
  char* p = token;
  while (*p != '\0' && *p != ';') {
    if (*p == '\\' && p[1] != '\0') ++p;
    ++p;
  }
  if (*p == ';') {
    *p = '\0';
    *cursor = p + 1;
  } else {
    *cursor = nullptr;
  }
  return token;
}

namespace {
// Runs `store` (piece, its length, its index) on every ";"-separated piece of the text, at
// most `limit` pieces; pieces end as NextValueToken ends them, and are read in place.
template <class Store>
void ForEachPiece(const char* text, size_t limit, Store store) {
  const char* piece = text;
  for (size_t n = 0; n < limit; ++n) {
    const char* p = piece;
    while (*p != '\0' && *p != ';') {
      if (*p == '\\' && p[1] != '\0') ++p;
      ++p;
    }
    store(piece, static_cast<size_t>(p - piece), n);
    if (*p == '\0') return;
    piece = p + 1;
  }
}

// The flag bits the parameter's text names (CHARSET and every encoding), in any letter case.
struct NamedFlags {
  bool charset = false;
  bool quotedPrintable = false;
  bool base64 = false;
  bool eightBit = false;
};

void AddNamedFlags(const char* text, NamedFlags* found) {
  auto at = [](const char* p, const char* upper) {
    for (; *upper != '\0'; ++p, ++upper) {
      char c = *p;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != *upper) return false;
    }
    return true;
  };
  for (const char* p = text; *p != '\0'; ++p) {
    switch (*p & ~0x20) {  // the first letter in upper case ('8' & ~0x20 is 0x18)
      case 'C': found->charset = found->charset || at(p, "CHARSET"); break;
      case 'Q': found->quotedPrintable = found->quotedPrintable || at(p, "QUOTED-PRINTABLE"); break;
      case 'B': found->base64 = found->base64 || at(p, "BASE64"); break;
      case 'E': found->base64 = found->base64 || at(p, "ENCODING=B"); break;
      case '8' & ~0x20: found->eightBit = found->eightBit || at(p, "8BIT"); break;
      default: break;
    }
  }
}
}  // namespace

void ParsePropParams(const char* paramText, tagProp* prop) {
  if (prop == nullptr || paramText == nullptr || *paramText == '\0') return;
  ForEachPiece(paramText, static_cast<size_t>(-1), [prop](const char* piece, size_t length, size_t) {
    if (length > 0) AddPropParamOf(prop, piece, length);
  });
  NamedFlags found;
  for (const tagString* param = prop->pParams; param != nullptr; param = param->pNext)
    if (param->pszText != nullptr) AddNamedFlags(param->pszText, &found);
  if (found.charset) prop->dwFlags |= OSIF_PROP_CHARSET;
  if (found.quotedPrintable)
    prop->dwFlags |= OSIF_PROP_QUOTED_PRINTABLE;
  else if (found.base64)
    prop->dwFlags |= OSIF_PROP_BASE64;
  else if (found.eightBit)
    prop->dwFlags |= OSIF_PROP_8BIT;
}

void SplitPropValues(const char* valueText, size_t count, tagProp* prop) {
  if (prop == nullptr || valueText == nullptr || count == 0) return;
  ForEachPiece(valueText, count, [prop](const char* piece, size_t length, size_t index) {
    AddPropValue(prop, OSIF_StrNDup(piece, length), index);
  });
}

tagString* FindString(tagString* list, const char* text) {
  for (tagString* node = list; node != nullptr; node = node->pNext)
    if (ContainsNoCase(node->pszText, text)) return node;
  return nullptr;
}

size_t GetStringValue(const char* text, char* out, size_t size) {
  if (out == nullptr || size == 0) return 0;
  out[0] = '\0';
  const char* p = text != nullptr ? std::strchr(text, '=') : nullptr;
  if (p == nullptr) return 0;
  ++p;
  const bool quoted = *p == '"';
  if (quoted) ++p;
  size_t n = 0;
  for (; *p != '\0' && n + 1 < size; ++p) {
    if (quoted ? *p == '"' : *p == ' ') break;
    out[n++] = *p;
  }
  out[n] = '\0';
  return n;
}

tagProp* FindPropByParam(tagProp* list, const char* text, const char* second) {
  return FindEntryByParam(list, text, second);
}

tagContent* NewContent(tagContent** slot) {
  auto* content = static_cast<tagContent*>(OSIF_Alloc(sizeof(tagContent)));
  if (content != nullptr && slot != nullptr) *slot = content;
  return content;
}

tagMultipartHeader* NewMultipartHeader(tagMultipartHeader** slot) {
  auto* header = static_cast<tagMultipartHeader*>(OSIF_Alloc(sizeof(tagMultipartHeader)));
  if (header != nullptr && slot != nullptr) *slot = header;
  return header;
}

int EncodingFromFlags(DWORD flags) {
  if ((flags & OSIF_PROP_QUOTED_PRINTABLE) != 0) return 2;
  if ((flags & OSIF_PROP_BASE64) != 0) return 3;
  if ((flags & OSIF_PROP_8BIT) != 0) return 1;
  return 0;
}

int GetNameParam(const char* text, LPWSTR out, size_t outChars) {
  if (out == nullptr || outChars == 0) return 0;
  out[0] = 0;
  const char* p = FindNoCase(text, "name=");
  if (p == nullptr) return 0;
  p += 5;
  while (*p == ' ') ++p;
  const bool quoted = *p == '"';
  if (quoted) ++p;
  size_t n = 0;
  for (; *p != '\0' && n + 1 < outChars; ++p) {
    if (quoted ? *p == '"' : *p == ' ') break;
    out[n++] = static_cast<WCHAR>(static_cast<unsigned char>(*p));
  }
  out[n] = 0;
  return 1;
}
