// The reader of OBEX folder-listing documents (wide text): the entries of one folder, with
// each listed name, size, times and permissions, read from untrusted device output.
#pragma once

#include <string_view>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/base/win_types.h"

inline constexpr size_t LISTING_NAME_CCH = 256;       // a name of at most 255 characters
inline constexpr size_t OBEX_TIME_CCH = 17;           // "YYYYMMDDTHHMMSS", a "Z" for UTC, NUL
inline constexpr size_t LISTING_VALUE_MAX_CHARS = 40;  // size and permission texts are cut here
// Bounds on a document; beyond them it is refused whole.
inline constexpr size_t LISTING_MAX_CHARS = 16u * 1024 * 1024;
inline constexpr size_t LISTING_MAX_ENTRIES = 65536;
inline constexpr size_t LISTING_MAX_DEPTH = 16;         // open elements, the root included
inline constexpr size_t LISTING_MAX_TAG_CHARS = 16384;  // one element tag, "<" to ">"
inline constexpr size_t LISTING_MAX_ATTRIBUTES = 32;

inline constexpr WORD LISTING_PERM_READ = 1;    // "R"
inline constexpr WORD LISTING_PERM_WRITE = 2;   // "W"
inline constexpr WORD LISTING_PERM_DELETE = 4;  // "D"

struct FolderListingEntry {
  WCHAR szName[LISTING_NAME_CCH];  // raw, escapes kept; empty for a parent-folder element
  DWORD fIsFolder;                 // 1 for folder and parent-folder elements
  WCHAR szCreated[OBEX_TIME_CCH];  // empty when absent or not a valid time
  WCHAR szModified[OBEX_TIME_CCH];
  WCHAR szAccessed[OBEX_TIME_CCH];
  ULONGLONG ullSize;  // 0 when absent or not a valid number
  WORD wUserPerm;     // LISTING_PERM_* bits; LISTING_PERM_READ when absent
  WORD wGroupPerm;
  WORD wOtherPerm;
};

// One attribute of a start tag, as views into the document.
struct ListingAttribute {
  std::u16string_view name;
  std::u16string_view value;  // between its quotes
};

// A start tag: "<name attr='v' ...>" or its "/>" form.
struct ListingStartTag {
  std::u16string_view name;
  ListingAttribute attrs[LISTING_MAX_ATTRIBUTES];
  size_t nAttrs = 0;
  bool fEmptyElement = false;  // ends in "/>"
};

// Finds the next markup item from pos: an element tag ("<" to its ">" outside quotes), or a
// comment, processing instruction, CDATA section or declaration (a DOCTYPE with its internal
// subset) as a whole. ERROR_SUCCESS with tag and pos past it; ERROR_NO_MORE_ITEMS when only
// text is left; ERROR_INVALID_DATA when the item is cut off, an element tag holds a "<" outside
// quotes, or it is longer than LISTING_MAX_TAG_CHARS.
DWORD ReadTag(std::u16string_view text, size_t& pos, std::u16string_view& tag);

// tag begins with element (such as "<folder") and the next character is a line feed, carriage
// return, blank, tab, ">" or "/".
BOOL IsElement(std::u16string_view tag, std::u16string_view element);

// Splits an element tag into its name and attributes (XML syntax: name="v" or name='v').
// ERROR_INVALID_DATA for a tag that is no well-formed start tag.
DWORD ParseStartTag(std::u16string_view tag, ListingStartTag& out);

// Copies the value of the attribute called exactly name (the first one) into out, cut to
// cchOut - 1 characters (never inside a surrogate pair), and terminates it. FALSE when the tag
// has no such attribute (out is then emptied).
BOOL ReadAttrValue(const ListingStartTag& tag, std::u16string_view name, WCHAR* out, size_t cchOut);

// The LISTING_PERM_* bit of every "R", "W" and "D" in text; other characters are ignored.
WORD ParsePermText(std::u16string_view text);
// "R", "W", "D" for the bits set, in this order, and a NUL; out holds 4 characters.
void FormatPermText(WORD wBits, WCHAR* out);

// A decimal number that fits 64 bits, blanks around it allowed.
BOOL ParseListingSize(std::u16string_view text, ULONGLONG& ullSize);
// "YYYYMMDDTHHMMSS" (local time) or the same followed by "Z" (UTC), with a month, day, hour,
// minute and second in range.
BOOL IsObexTimeText(std::u16string_view text);

// Reads the entries of one document in order: the folder, file and parent-folder elements
// directly inside its folder-listing element. Other elements, the XML declaration, the
// DOCTYPE and comments are passed over.
class CFolderListingReader {
 public:
  CFolderListingReader(LPCWSTR pszText, size_t cchText);

  // 1 with entry filled; 0 at the end of the document or at its first fault.
  int ReadListingEntry(FolderListingEntry& entry);
  // After ReadListingEntry returned 0: ERROR_SUCCESS for a complete document;
  // ERROR_INVALID_DATA when it has no folder-listing root, is cut off before the root closes,
  // or holds a malformed or mismatched tag or nests deeper than LISTING_MAX_DEPTH;
  // ERROR_FILE_TOO_LARGE beyond LISTING_MAX_CHARS or LISTING_MAX_ENTRIES;
  // ERROR_INVALID_PARAMETER for NULL text with a length.
  DWORD GetError() const { return m_dwError; }

 private:
  int Fail(DWORD dwError);
  int Finish();
  void FillEntry(const ListingStartTag& tag, bool fFolder, bool fReadName, FolderListingEntry& entry) const;

  std::u16string_view m_text;
  size_t m_pos = 0;
  std::u16string_view m_open[LISTING_MAX_DEPTH];  // names of the open elements
  size_t m_nOpen = 0;
  bool m_fRootSeen = false;
  bool m_fDone = false;
  size_t m_nEntries = 0;
  DWORD m_dwError = ERROR_SUCCESS;
};

// All entries of the document, or its error with entries emptied.
DWORD ReadFolderListing(LPCWSTR pszText, size_t cchText, std::vector<FolderListingEntry>& entries);
