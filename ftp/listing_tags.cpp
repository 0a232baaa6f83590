// Markup scanning of folder-listing documents: tags, start-tag attributes, attribute values.
#include "ftp/listing_parser.h"

namespace {

// Cuts markup out of the text and splits start tags into names and quoted values. ReadTag looks
// for the next "<", picks one of three scanners by the characters that follow, and moves the
// position past the item only on success. ParseStartTag then works on that one tag, and
// ReadAttrValue looks up its result. Names and values stay views into the document until
// ReadAttrValue copies one out, so the text must stay in place that long.
bool IsXmlSpace(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// pos is at "<"; the item ends with terminator, searched from pos + skip.
DWORD ReadDelimited(std::u16string_view text, size_t& pos, size_t skip, std::u16string_view terminator,
                    std::u16string_view& tag) {
  // Skipping the opening keeps its characters from serving as the end as well: in "<!-->" the
  // "-->" at offset 2 is not taken, because the search starts at offset 4.
  const size_t end = text.find(terminator, pos + skip);
  if (end == std::u16string_view::npos) return ERROR_INVALID_DATA;
  const size_t after = end + terminator.size();
  tag = text.substr(pos, after - pos);
  pos = after;
  return ERROR_SUCCESS;
}

// pos is at "<!": a declaration, whose internal subset in "[...]" may hold ">" of its own.
DWORD ReadDeclaration(std::u16string_view text, size_t& pos, std::u16string_view& tag) {
  WCHAR quote = 0;
  size_t brackets = 0;
  for (size_t i = pos + 2; i < text.size(); ++i) {
    const WCHAR c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'[') {
      // In "<!DOCTYPE a [<!ELEMENT b ANY>]>" the first ">" comes with one bracket open and is
      // passed over; the last one ends the item.
      ++brackets;
    } else if (c == u']' && brackets > 0) {
      --brackets;
    } else if (c == u'>' && brackets == 0) {
      tag = text.substr(pos, i + 1 - pos);
      pos = i + 1;
      return ERROR_SUCCESS;
    }
  }
  return ERROR_INVALID_DATA;
}

DWORD ReadElementTag(std::u16string_view text, size_t& pos, std::u16string_view& tag) {
  WCHAR quote = 0;
  // The closing ">" must be among the first 16384 characters of the tag, so a missing one cannot
  // make the scan run through the whole document.
  const size_t last = std::min(text.size(), pos + LISTING_MAX_TAG_CHARS);
  for (size_t i = pos + 1; i < last; ++i) {
    const WCHAR c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'<') {
      return ERROR_INVALID_DATA;  // a tag cut off before the next one
    } else if (c == u'>') {
      tag = text.substr(pos, i + 1 - pos);
      pos = i + 1;
      return ERROR_SUCCESS;
    }
  }
  return ERROR_INVALID_DATA;
}

size_t SkipSpace(std::u16string_view s, size_t i) {
  while (i < s.size() && IsXmlSpace(s[i])) ++i;
  return i;
}

// Returns i itself when no name starts there, which ParseStartTag takes as a fault.
size_t NameEnd(std::u16string_view s, size_t i) {
  while (i < s.size() && !IsXmlSpace(s[i]) && s[i] != u'=' && s[i] != u'/' && s[i] != u'>' &&
         s[i] != u'"' && s[i] != u'\'')
    ++i;
  return i;
}

}  // namespace

DWORD ReadTag(std::u16string_view text, size_t& pos, std::u16string_view& tag) {
  const size_t start = text.find(u'<', pos);
  if (start == std::u16string_view::npos) {
    pos = text.size();
    return ERROR_NO_MORE_ITEMS;
  }
  pos = start;
  const std::u16string_view rest = text.substr(start);
  // The longer openings are tested before "<!", which they also begin with. As a declaration, a
  // comment would end at the first ">" in its text.
  if (rest.starts_with(u"<!--")) return ReadDelimited(text, pos, 4, u"-->", tag);
  if (rest.starts_with(u"<![CDATA[")) return ReadDelimited(text, pos, 9, u"]]>", tag);
  if (rest.starts_with(u"<?")) return ReadDelimited(text, pos, 2, u"?>", tag);
  if (rest.starts_with(u"<!")) return ReadDeclaration(text, pos, tag);
  return ReadElementTag(text, pos, tag);
}

BOOL IsElement(std::u16string_view tag, std::u16string_view element) {
  // The size test makes sure there is a character after the element name to look at. That
  // character then keeps "<folder" from matching "<folder-listing".
  if (!tag.starts_with(element) || tag.size() == element.size()) return FALSE;
  const WCHAR next = tag[element.size()];
  return IsXmlSpace(next) || next == u'>' || next == u'/';
}

DWORD ParseStartTag(std::u16string_view tag, ListingStartTag& out) {
  out.nAttrs = 0;
  out.fEmptyElement = false;
  if (tag.size() < 3 || tag.front() != u'<' || tag.back() != u'>') return ERROR_INVALID_DATA;
  std::u16string_view body = tag.substr(1, tag.size() - 2);
  // A "/" inside a quoted last value is not mistaken for this one, since the body then ends in the
  // quote.
  if (body.ends_with(u'/')) {
    out.fEmptyElement = true;
    body.remove_suffix(1);
  }
  const size_t nameEnd = NameEnd(body, 0);
  // An end tag is refused here, because its body starts with "/" and so has no name.
  if (nameEnd == 0 || (nameEnd < body.size() && !IsXmlSpace(body[nameEnd]))) return ERROR_INVALID_DATA;
  out.name = body.substr(0, nameEnd);
  size_t i = nameEnd;
  for (;;) {
    i = SkipSpace(body, i);
    if (i == body.size()) return ERROR_SUCCESS;
    const size_t attrEnd = NameEnd(body, i);
    if (attrEnd == i) return ERROR_INVALID_DATA;
    const std::u16string_view name = body.substr(i, attrEnd - i);
    i = SkipSpace(body, attrEnd);
    if (i == body.size() || body[i] != u'=') return ERROR_INVALID_DATA;
    i = SkipSpace(body, i + 1);
    if (i == body.size() || (body[i] != u'"' && body[i] != u'\'')) return ERROR_INVALID_DATA;
    // The value ends at the quote character that opened it, so the other kind may appear inside.
    const size_t close = body.find(body[i], i + 1);
    if (close == std::u16string_view::npos) return ERROR_INVALID_DATA;
    if (out.nAttrs == LISTING_MAX_ATTRIBUTES) return ERROR_INVALID_DATA;
    out.attrs[out.nAttrs++] = {name, body.substr(i + 1, close - i - 1)};
    i = close + 1;
    // Attributes need a blank between them: a="1"b="2" is refused.
    if (i < body.size() && !IsXmlSpace(body[i])) return ERROR_INVALID_DATA;
  }
}

BOOL ReadAttrValue(const ListingStartTag& tag, std::u16string_view name, WCHAR* out, size_t cchOut) {
  if (cchOut == 0) return FALSE;
  out[0] = 0;
  for (size_t k = 0; k < tag.nAttrs; ++k) {
    if (tag.attrs[k].name != name) continue;
    const std::u16string_view value = tag.attrs[k].value;
    // One element is held back for the terminator: 300 characters into a buffer of 256 are cut to
    // 255.
    size_t n = std::min(value.size(), cchOut - 1);
    // A cut between the two halves of a pair would leave half a character.
    if (n < value.size() && n > 0 && value[n - 1] >= 0xD800 && value[n - 1] <= 0xDBFF) --n;
    value.copy(out, n);
    out[n] = 0;
    return TRUE;
  }
  return FALSE;
}
