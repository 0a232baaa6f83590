// List primitives of the PIM records.
#include "pim/prop_list.h"

#include <cstring>

#include "pim/byte_set.h"
#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/osif_text.h"
#include "platform/text/utf.h"

// Builds, fills and searches the linked string and property lists of the records. ParsePropParams
// cuts text at unescaped semicolons, appends the pieces as parameters and then derives dwFlags
// from the whole list; SplitPropValues stores its pieces by index as values. Nodes come zeroed
// from OSIF_Alloc, which is what ends a list after a new node. NewString overwrites its slot
// without freeing, so the list code here hands it empty end slots. Text passed with its ownership
// is freed when no node can take it.
tagString* NewString(tagString** slot) {
  auto* node = static_cast<tagString*>(OSIF_Alloc(sizeof(tagString)));
  if (node == nullptr) return nullptr;
  node->bOwned = 1;
  if (slot != nullptr) *slot = node;
  return node;
}

// Without a slot the text is freed, so the caller has given it up either way. It must not be the
// text the slot already holds, since that is freed first.
void SetStringValue(char** slot, char* text) {
  if (slot == nullptr) {
    OSIF_Free(text);
    return;
  }
  OSIF_Free(*slot);
  *slot = text;
}

// The copy is made before the old text is freed, so text may point into the slot's present value.
// When the copy fails, the slot ends up empty.
void CopyStringValue(char** slot, const char* text) { SetStringValue(slot, OSIF_StrDup(text)); }

tagProp* AppendPropAt(tagProp*** end) {
  auto* prop = static_cast<tagProp*>(OSIF_Alloc(sizeof(tagProp)));
  if (prop == nullptr) return nullptr;
  **end = prop;
  *end = &prop->pNext;
  return prop;
}

tagProp* AppendProp(tagProp** list) {
  if (list == nullptr) return nullptr;
  tagProp** end = PropListEnd(list);
  return AppendPropAt(&end);
}

namespace {
// Returns the address of the null link that ends the list, which is list itself when it is empty.
tagString** ListTail(tagString** list) {
  while (*list != nullptr) list = &(*list)->pNext;
  return list;
}
}  // namespace

namespace {
// Puts a copy of the first length bytes of text as a new parameter node in the list's end
// slot `tail`; the list's end slot after it.
tagString** AddParamAt(tagString** tail, const char* text, size_t length) {
  char* copy = OSIF_StrNDup(text, length);
  // On failure the unchanged end slot is returned, so the next piece is tried in the same place
  // and the list stays intact.
  if (copy == nullptr) return tail;
  tagString* node = NewString(tail);
  if (node == nullptr) {
    OSIF_Free(copy);
    return tail;
  }
  node->pszText = copy;
  return &node->pNext;
}
}  // namespace

// Leaves dwFlags alone; a caller adding an encoding or CHARSET sets the matching bit itself, as
// BSTRtoProp does.
void AddPropParam(tagProp* prop, const char* text) {
  if (prop == nullptr || text == nullptr) return;
  AddParamAt(ListTail(&prop->pParams), text, std::strlen(text));
}

namespace {
// The value node `index`, padding with empty nodes, walked from node `*at` of number `*atIndex`
// (at most index), which then names it: a caller storing values in order walks the list once.
tagString* ValueNodeFrom(tagString*** at, size_t* atIndex, size_t index) {
  tagString** slot = *at;
  for (size_t i = *atIndex;; ++i) {
    // Missing nodes are created on the way: storing index 2 in an empty list makes nodes 0 and 1
    // without text. They stay even if a later allocation fails.
    if (*slot == nullptr && NewString(slot) == nullptr) return nullptr;
    if (i == index) break;
    // The caller's position moves along with the walk, so after index 2 a store at index 3 takes
    // one step instead of starting over.
    slot = &(*slot)->pNext;
    *at = slot;
    *atIndex = i + 1;
  }
  return *slot;
}

void PutPropValue(tagString*** at, size_t* atIndex, char* text, size_t index) {
  // A null text leaves list and position untouched; a later, higher index fills the gap with an
  // empty node.
  if (text == nullptr) return;
  tagString* node = ValueNodeFrom(at, atIndex, index);
  if (node == nullptr) {
    OSIF_Free(text);
    return;
  }
  SetStringValue(&node->pszText, text);
}
}  // namespace

// Walks from value 0 on each call. A text already at the index is freed and replaced, and text is
// released even when it cannot be stored.
void AddPropValue(tagProp* prop, char* text, size_t index) {
  if (prop == nullptr || text == nullptr) {
    OSIF_Free(text);
    return;
  }
  tagString** at = &prop->pValues;
  size_t atIndex = 0;
  PutPropValue(&at, &atIndex, text, index);
}

void FileToProp(LPCWSTR path, tagProp* prop) {
  if (prop == nullptr || path == nullptr) return;
  // The old attachment goes first, so a failed allocation below leaves the property with none.
  FreeAttachment(prop->pAttachment);
  prop->pAttachment = nullptr;
  const size_t length = zel::text::WideLength(path);
  // The allocation is zeroed, which supplies the terminator that the memcpy below leaves out.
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

// Cuts the caller's buffer in place and keeps the backslashes: "a\;b;c" gives "a\;b", then "c". A
// final ";" yields one more, empty token before the cursor becomes none.
char* NextValueToken(char** cursor) {
  if (cursor == nullptr || *cursor == nullptr) return nullptr;
  char* token = *cursor;
  char* p = token;
  while (*p != '\0' && *p != ';') {
    // A backslash at the very end protects nothing; skipping past it would jump over the
    // terminator.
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
  // Pieces beyond the limit are dropped, not joined to the last one: "a;b;c" with limit 2 gives
  // "a" and "b".
  for (size_t n = 0; n < limit; ++n) {
    static constexpr ByteSet kPieceStops = ByteSet(";\\").WithTerminator();
    const char* p = kPieceStops.Find(piece);
    while (*p == '\\') {
      // Steps onto the protected character so that the next search starts behind it; a final
      // backslash stays put and the search meets the terminator.
      if (p[1] != '\0') ++p;
      p = kPieceStops.Find(p + 1);
    }
    store(piece, static_cast<size_t>(p - piece), n);
    // Tested after storing, so empty text still gives one empty piece and "a;" gives two.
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

// Names are found at every position in the text, so "ENCODING=BASE64" matches both at its E and at
// its second B. Bits are only added to found, which lets one record collect from several
// parameters.
void AddNamedFlags(const char* text, NamedFlags* found) {
  auto at = [](const char* p, const char* upper) {
    // The end of the text mismatches the name, so a short text is not read beyond its terminator.
    for (; *upper != '\0'; ++p, ++upper)
      if (AsciiUpper(*p) != *upper) return false;
    return true;
  };
  // Only the first letters of the names, in either case, can start a match.
  static constexpr ByteSet kFirstLetters = ByteSet("CcQqBbEe8").WithTerminator();
  for (const char* p = kFirstLetters.Find(text); *p != '\0'; p = kFirstLetters.Find(p + 1)) {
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
  tagString** tail = ListTail(&prop->pParams);
  ForEachPiece(paramText, static_cast<size_t>(-1), [&tail](const char* piece, size_t length, size_t) {
    // Empty pieces, as in "A;;B", make no parameter node.
    if (length > 0) tail = AddParamAt(tail, piece, length);
  });
  NamedFlags found;
  // Goes over the whole list, so parameters added before this call count as well.
  for (const tagString* param = prop->pParams; param != nullptr; param = param->pNext)
    if (param->pszText != nullptr) AddNamedFlags(param->pszText, &found);
  if (found.charset) prop->dwFlags |= OSIF_PROP_CHARSET;
  // One call adds at most one encoding bit, with quoted-printable before BASE64 before 8BIT, even
  // when several are named.
  if (found.quotedPrintable)
    prop->dwFlags |= OSIF_PROP_QUOTED_PRINTABLE;
  else if (found.base64)
    prop->dwFlags |= OSIF_PROP_BASE64;
  else if (found.eightBit)
    prop->dwFlags |= OSIF_PROP_8BIT;
}

void SplitPropValues(const char* valueText, size_t count, tagProp* prop) {
  if (prop == nullptr || valueText == nullptr || count == 0) return;
  tagString** at = &prop->pValues;
  size_t atIndex = 0;
  // Empty pieces keep their index here, because position gives a component its meaning: "a;;c"
  // puts "c" at 2.
  ForEachPiece(valueText, count, [&at, &atIndex](const char* piece, size_t length, size_t index) {
    PutPropValue(&at, &atIndex, OSIF_StrNDup(piece, length), index);
  });
}

// Matches part of a node's text, so "HOME" finds "TYPE=HOME". Nodes without text are passed over.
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
  // Keeps one place for the terminator; a longer value is cut, and the returned number is that of
  // the cut text.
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

// On failure *slot keeps its old content, so test the returned pointer.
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

// Tests the bits in the order in which ParsePropParams prefers them, should several be set.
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
  // Moves past the five characters of "name=".
  p += 5;
  while (*p == ' ') ++p;
  const bool quoted = *p == '"';
  if (quoted) ++p;
  size_t n = 0;
  for (; *p != '\0' && n + 1 < outChars; ++p) {
    if (quoted ? *p == '"' : *p == ' ') break;
    // Going through unsigned char keeps byte 0xE9 as 0x00E9; a signed char would be extended to
    // 0xFFE9.
    out[n++] = static_cast<WCHAR>(static_cast<unsigned char>(*p));
  }
  out[n] = 0;
  // 1 means that "name=" was found, even when the name after it is empty or was cut.
  return 1;
}
