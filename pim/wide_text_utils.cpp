// Wide-text utilities of the PIM layer.
#include "pim/wide_text_utils.h"

#include <algorithm>
#include <new>

#include "platform/text/code_page.h"

// Edits wide strings in place and orders wide text against narrow text. The three editing
// functions do nothing for a null string. Replace and CompareTCHAR also absorb a failed
// allocation, so the caller sees unchanged text or -1 rather than an exception.
void MakeValidFileName(WString* name) {
  if (name == nullptr) return;
  static constexpr std::u16string_view kReserved = u"<>:\"/\\|?*";
  for (WCHAR& c : *name)
    if (c < 0x20 || kReserved.find(c) != std::u16string_view::npos) c = u' ';
}

void Replace(WString* text, std::u16string_view find, std::u16string_view replacement) {
  if (text == nullptr || find.empty()) return;
  try {
    WString out;
    size_t start = 0;
    for (size_t at = text->find(find); at != WString::npos; at = text->find(find, start)) {
      out.append(*text, start, at - start);
      out += replacement;
      // The search resumes behind the match in the source, so inserted text is not scanned again:
      // replacing "a" with "aa" in "aa" gives "aaaa" and ends.
      start = at + find.size();
    }
    out.append(*text, start, WString::npos);
    *text = std::move(out);
  } catch (const std::bad_alloc&) {
  }
}

void RemoveWhitespace(WString* text) {
  if (text == nullptr) return;
  std::erase_if(*text, [](WCHAR c) { return c == u'\r' || c == u'\n' || c == u'\t' || c == u' '; });
}

int CompareTCHAR(std::u16string_view wide, const char* narrow) {
  try {
    const WString widened = zel::text::AnsiToWide(narrow != nullptr ? narrow : "");
    const int order = wide.compare(widened);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
