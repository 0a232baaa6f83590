// Display names of PIM records.
#include "pim/object_name.h"

#include <cstring>
#include <new>

#include "pim/prop_convert.h"

// Builds a readable name from a record's property lists and copies it into the caller's buffer.
// osif_GetObjectName picks the source by store id: contacts go through GetVCardNameAsBSTR,
// calendar entries and messages through their own helpers, and notes use their summary. The name
// is put together in a WString and cut to the buffer size only at the end.
void GetVCardNameAsBSTR(tagvObject* object, WString* out) {
  if (out == nullptr) return;
  out->clear();
  if (object == nullptr) return;
  PropToBSTR(object->card.pLists[VCARD_FN], 0, out);
  if (!out->empty()) return;
  static constexpr size_t kNameOrder[] = {3, 1, 2, 0, 4};  // prefix, given, additional, family, suffix
  try {
    for (size_t component : kNameOrder) {
      const WString part = PropToSTR(object->card.pLists[VCARD_N], component);
      if (part.empty()) continue;
      // The blank goes only between non-empty parts: family "Doe" and given "Ann" alone give "Ann
      // Doe".
      if (!out->empty()) *out += u' ';
      *out += part;
    }
  } catch (const std::bad_alloc&) {
    // A half-joined name is dropped, not shown.
    out->clear();
  }
}

namespace {

WString EntryName(tagvObject* object) {
  WString name = PropToSTR(object->cal.pLists[VCAL_SUMMARY], 0);
  // Only events show their place: "Lunch" at "Cafe" becomes "Lunch (Cafe)".
  if (object->cal.bEntryType == VCAL_ENTRY_EVENT) {
    const WString location = PropToSTR(object->cal.pLists[VCAL_LOCATION], 0);
    if (!location.empty()) name += u" (" + location + u")";
  }
  return name;
}

WString MessageName(tagvObject* object) {
  const WString from = PropToSTR(object->msg.pLists[VMSG_FROM], 0);
  const WString subject = PropToSTR(object->msg.pLists[VMSG_SUBJECT], 0);
  return from.empty() ? subject : from + u" - " + subject;
}

}  // namespace

size_t osif_GetObjectName(int store_id, tagvObject* object, LPWSTR pszObjectName, size_t nSize) {
  if (pszObjectName == nullptr || nSize == 0) return 0;
  pszObjectName[0] = 0;
  if (object == nullptr) return 0;
  WString name;
  try {
    switch (store_id) {
      case OSIF_STORE_PHONEBOOK:
        GetVCardNameAsBSTR(object, &name);
        break;
      case OSIF_STORE_CALENDAR:
        name = EntryName(object);
        break;
      case OSIF_STORE_NOTES:
        name = PropToSTR(object->note.pLists[VNOTE_SUMMARY], 0);
        break;
      case OSIF_STORE_MSG_INBOX:
      case OSIF_STORE_MSG_SENT:
      case OSIF_STORE_MSG_OUTBOX:
      case OSIF_STORE_MSG_DRAFTS:
        name = MessageName(object);
        break;
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    name.clear();
  }
  // nSize includes the terminator: with nSize 8, a name of 10 characters is cut to 7 and 7 is
  // returned. The check for 0 above keeps nSize - 1 from wrapping.
  const size_t length = name.size() < nSize - 1 ? name.size() : nSize - 1;
  std::memcpy(pszObjectName, name.data(), length * sizeof(WCHAR));
  pszObjectName[length] = 0;
  return length;
}
