// CFolderListingReader: the element structure of a folder-listing document and its entries.
#include "ftp/listing_parser.h"

namespace {

// Walks a listing document one tag at a time and hands out an entry for each matching element
// directly under the root. The position, the stack of open element names and the done flag live in
// the reader, so every call resumes where the last one stopped. An entry is returned at its start
// tag, and its end tag is matched during a later call. The first fault or the closing root ends
// the reading for good, and GetError then tells the two apart.
constexpr std::u16string_view kRootElement = u"folder-listing";

// The name of "</name>" (blanks allowed before ">"); empty when the tag is malformed.
std::u16string_view EndTagName(std::u16string_view tag) {
  // The caller has seen "</" and ReadTag ends a tag at ">", so there are at least three characters
  // and the length cannot wrap. "</>" gives an empty name, which matches no open element because
  // ParseStartTag refuses empty names.
  std::u16string_view name = tag.substr(2, tag.size() - 3);
  while (!name.empty() && (name.back() == u' ' || name.back() == u'\t' || name.back() == u'\r' || name.back() == u'\n'))
    name.remove_suffix(1);
  for (WCHAR c : name)
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'/' || c == u'"' || c == u'\'') return {};
  return name;
}

}  // namespace

CFolderListingReader::CFolderListingReader(LPCWSTR pszText, size_t cchText) {
  if (pszText == nullptr && cchText != 0) {
    Fail(ERROR_INVALID_PARAMETER);
  } else if (cchText > LISTING_MAX_CHARS) {
    Fail(ERROR_FILE_TOO_LARGE);
  } else if (pszText != nullptr) {
    // Only a view is kept, and m_open points into the same text, so the caller's buffer must
    // outlive the reader.
    m_text = std::u16string_view(pszText, cchText);
  }
}

int CFolderListingReader::Fail(DWORD dwError) {
  m_dwError = dwError;
  m_fDone = true;
  return 0;
}

int CFolderListingReader::Finish() {
  m_fDone = true;
  return 0;
}

void CFolderListingReader::FillEntry(const ListingStartTag& tag, bool fFolder, bool fReadName,
                                     FolderListingEntry& entry) const {
  // Zeroing first leaves every text terminated and every absent value at its default.
  entry = FolderListingEntry{};
  entry.wUserPerm = entry.wGroupPerm = entry.wOtherPerm = LISTING_PERM_READ;
  entry.fIsFolder = fFolder ? 1 : 0;
  if (fReadName) ReadAttrValue(tag, u"name", entry.szName, LISTING_NAME_CCH);
  WCHAR value[LISTING_VALUE_MAX_CHARS + 1];
  if (ReadAttrValue(tag, u"size", value, LISTING_VALUE_MAX_CHARS + 1) && !ParseListingSize(value, entry.ullSize))
    entry.ullSize = 0;
  struct TimeField {
    std::u16string_view name;
    WCHAR* out;
  };
  for (const TimeField& field : {TimeField{u"modified", entry.szModified}, TimeField{u"created", entry.szCreated},
                                 TimeField{u"accessed", entry.szAccessed}}) {
    // A valid time has 15 or 16 characters, so the copy fits and the last element keeps its zero
    // as terminator.
    if (ReadAttrValue(tag, field.name, value, LISTING_VALUE_MAX_CHARS + 1) && IsObexTimeText(value))
      std::u16string_view(value).copy(field.out, OBEX_TIME_CCH - 1);
  }
  struct PermField {
    std::u16string_view name;
    WORD* out;
  };
  for (const PermField& field : {PermField{u"user-perm", &entry.wUserPerm}, PermField{u"group-perm", &entry.wGroupPerm},
                                 PermField{u"other-perm", &entry.wOtherPerm}}) {
    if (ReadAttrValue(tag, field.name, value, LISTING_VALUE_MAX_CHARS + 1)) *field.out = ParsePermText(value);
  }
}

int CFolderListingReader::ReadListingEntry(FolderListingEntry& entry) {
  while (!m_fDone) {
    std::u16string_view tag;
    const DWORD dwTag = ReadTag(m_text, m_pos, tag);
    if (dwTag == ERROR_NO_MORE_ITEMS) return Fail(ERROR_INVALID_DATA);  // no root, or cut off inside it
    if (dwTag != ERROR_SUCCESS) return Fail(dwTag);
    if (tag.starts_with(u"<?") || tag.starts_with(u"<!")) continue;

    if (tag.starts_with(u"</")) {
      // The count is tested first because an end tag may come before any root, when there is no
      // top element to compare.
      if (m_nOpen == 0 || EndTagName(tag) != m_open[m_nOpen - 1]) return Fail(ERROR_INVALID_DATA);
      if (--m_nOpen == 0) return Finish();  // the root closed: what follows it is not read
      continue;
    }

    ListingStartTag start;
    if (ParseStartTag(tag, start) != ERROR_SUCCESS) return Fail(ERROR_INVALID_DATA);
    if (!m_fRootSeen) {
      if (start.name != kRootElement) return Fail(ERROR_INVALID_DATA);
      m_fRootSeen = true;
      // An empty root is a complete document with no entries, so this ends without an error.
      if (start.fEmptyElement) return Finish();
      m_open[m_nOpen++] = start.name;
      continue;
    }
    // Taken before the push below, which would raise the count to 2 for a direct child with
    // content.
    const bool fChildOfRoot = m_nOpen == 1;
    if (!start.fEmptyElement) {
      // The root fills one of the 16 slots, so a further element that needs closing is refused
      // once 16 are open, before the write could leave the array.
      if (m_nOpen == LISTING_MAX_DEPTH) return Fail(ERROR_INVALID_DATA);
      m_open[m_nOpen++] = start.name;
    }
    if (!fChildOfRoot) continue;
    const bool fFolder = IsElement(tag, u"<folder");
    const bool fParent = IsElement(tag, u"<parent-folder");
    if (!fFolder && !fParent && !IsElement(tag, u"<file")) continue;
    if (++m_nEntries > LISTING_MAX_ENTRIES) return Fail(ERROR_FILE_TOO_LARGE);
    FillEntry(start, fFolder || fParent, !fParent, entry);
    return 1;
  }
  return 0;
}

DWORD ReadFolderListing(LPCWSTR pszText, size_t cchText, std::vector<FolderListingEntry>& entries) {
  entries.clear();
  CFolderListingReader reader(pszText, cchText);
  FolderListingEntry entry;
  while (reader.ReadListingEntry(entry) == 1) entries.push_back(entry);
  // Entries read before a fault are dropped too, so a caller never gets part of a listing.
  if (reader.GetError() != ERROR_SUCCESS) entries.clear();
  return reader.GetError();
}
