// Building and searching the string and property lists of the PIM records, and the
// tokenizers that split parameter and value texts into them.
#pragma once

#include <cstddef>

#include "pim/osif_types.h"

// A zeroed node with the owned flag set; also stored into *slot when a slot is given.
tagString* NewString(tagString** slot);
// Frees the old text of the slot and stores text (ownership passes).
void SetStringValue(char** slot, char* text);
// Frees the old text of the slot and stores a copy of text.
void CopyStringValue(char** slot, const char* text);

// Appends a zeroed property at the end of the list; none when out of memory or no list.
tagProp* AppendProp(tagProp** list);
// The end slot of the list: the pNext of its last property, or the list itself when empty.
inline tagProp** PropListEnd(tagProp** list) {
  while (*list != nullptr) list = &(*list)->pNext;
  return list;
}
// Appends a zeroed property in the end slot *end and moves *end behind it; none when out of
// memory (*end is then unchanged).
tagProp* AppendPropAt(tagProp*** end);

// The end slots of a record's property lists, so that a reader appends to any of them in
// O(1) however long it grows. A list's end is found on its first append (most lists of a
// record stay empty). Valid while the lists are appended to only through it.
template <size_t N>
class PropListEnds {
 public:
  explicit PropListEnds(tagProp* (&lists)[N]) : m_lists(lists) {}
  tagProp* Append(int list) {
    tagProp**& end = m_ends[list];
    if (end == nullptr) end = PropListEnd(&m_lists[list]);
    return AppendPropAt(&end);
  }

 private:
  tagProp** m_lists;
  tagProp** m_ends[N] = {};
};

// Appends a copy of the text as a new parameter node.
void AddPropParam(tagProp* prop, const char* text);
// Stores text (ownership passes) as value `index`, creating empty value nodes on the way.
void AddPropValue(tagProp* prop, char* text, size_t index);
// Gives the property an attachment holding a copy of the path (none when out of memory).
void FileToProp(LPCWSTR path, tagProp* prop);

// The token at *cursor up to the next unescaped ";" (a backslash protects the next character);
// the token is ended there and *cursor moves behind it, or to none at the end.
char* NextValueToken(char** cursor);
// Appends every ";"-separated parameter and sets the CHARSET and encoding flags from them.
void ParsePropParams(const char* paramText, tagProp* prop);
// Stores at most `count` ";"-separated components of the value as values 0, 1, 2, ...
void SplitPropValues(const char* valueText, size_t count, tagProp* prop);

// The first node whose text contains `text`, in any letter case.
tagString* FindString(tagString* list, const char* text);
// The value after the first "=" (quoted: up to the closing quote; else up to a blank), at most
// size - 1 characters; returns their number (0 and an empty result without "=").
size_t GetStringValue(const char* text, char* out, size_t size);

// The first node of a list of nodes with parameter lists (pParams, pNext) that has a parameter
// containing `text` and, when `second` is given, one containing `second`.
template <class Node>
Node* FindEntryByParam(Node* list, const char* text, const char* second) {
  for (Node* node = list; node != nullptr; node = node->pNext)
    if (FindString(node->pParams, text) != nullptr && (second == nullptr || FindString(node->pParams, second) != nullptr))
      return node;
  return nullptr;
}
tagProp* FindPropByParam(tagProp* list, const char* text, const char* second);

// Zeroed records; also stored into *slot.
tagContent* NewContent(tagContent** slot);
tagMultipartHeader* NewMultipartHeader(tagMultipartHeader** slot);

// 2 quoted-printable, else 3 BASE64, else 1 8BIT, else 0.
int EncodingFromFlags(DWORD flags);
// The text after "name=" (blanks skipped; quoted: up to the closing quote, else up to a blank),
// widened byte by byte into at most outChars - 1 characters; 0 when "name=" is absent.
int GetNameParam(const char* text, LPWSTR out, size_t outChars);
