// Shared parts of the PIM reader fuzz targets.
#include "fuzz/pim/pim_fuzz_support.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/udp_log.h"
#include "pim/date_format.h"
#include "pim/date_parse.h"
#include "pim/object_name.h"
#include "pim/prop_convert.h"
#include "pim/prop_list.h"
#include "pim/string_convert.h"
#include "platform/file/folder_layout.h"
#include "platform/registry/registry_setup.h"

namespace pimfuzz {

namespace {

// Taking the array by reference lets N be deduced, so one function serves objects whose list
// arrays differ in length. A null list is simply skipped.
template <size_t N>
void ConvertLists(tagProp* (&lists)[N]) {
  for (tagProp* list : lists)
    for (tagProp* prop = list; prop != nullptr; prop = prop->pNext) {
      size_t index = 0;
      // The index moves with the value, so only existing values are asked for: three values give
      // 0, 1 and 2.
      for (tagString* value = prop->pValues; value != nullptr; value = value->pNext, ++index) {
        WString wide;
        PropToBSTR(prop, index, &wide);
        const std::string utf8 = PropToUTF8(prop, index);
        // Both conversions must agree on whether a value has text.
        if (wide.empty() != utf8.empty()) std::abort();
      }
      // Outside the value loop, so a property without values is converted as well, and whatever
      // date comes back is formatted unchecked.
      const DATE date = PropToDATE(prop, false);
      (void)DATEToStr(date, true, true, false);
      (void)PropToDATE(prop, true);
    }
}

// A message's header lists, folder and status texts, and every content part as shown.
void ConvertMessage(tagvObject* object) {
  ConvertLists(object->msg.pLists);
  for (tagString* text : object->msg.pStrings) (void)StringToSTR(text);
  for (tagContent* part = object->msg.pContent; part != nullptr; part = part->pNext) {
    (void)ContentToSTR(part);
    WCHAR name[MAX_PATH];
    // A part without a content type passes null, so that case is exercised too.
    GetNameParam(part->pContentType != nullptr ? part->pContentType->pszText : nullptr, name, MAX_PATH);
  }
}

}  // namespace

void Prepare() {
  if (zel::registry::UseInMemoryRegistry() != ERROR_SUCCESS) std::abort();
  // mkdtemp writes the final name into this array. It is static because the exit handler, which
  // captures nothing, still needs it after Prepare returns.
  static char sandbox[] = "/tmp/pimfuzz-XXXXXX";
  if (mkdtemp(sandbox) == nullptr) std::abort();
  zel::file::UseSandbox(sandbox);
  // Every temporary file goes with its record, so the sandbox is left empty.
  std::atexit([] { std::filesystem::remove_all(sandbox); });
  zel::core::SetLogMsgObserver([](int, std::string_view text) {
    if (text.size() > LOG_MSG_MAX_TEXT) std::abort();
  });
}

// The stream reads the caller's bytes in place, so data must outlive it, and the caller closes it.
// Mode "rb" never writes, which makes the const_cast acceptable.
FILE* StreamOf(const uint8_t* data, size_t size) {
  if (size == 0) return nullptr;
  return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

// userData must point to a size_t, which is raised by one for each object delivered.
void ConvertEverything(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR status, void* userData) {
  if (status != OSIF_OBJECT_COMPLETE && status != OSIF_OBJECT_WARNINGS) std::abort();
  ++*static_cast<size_t*>(userData);
  WCHAR name[64];
  osif_GetObjectName(store, object, name, 64);
  // The store decides which member of the object is read; any store not named here is taken as
  // messages.
  if (store == OSIF_STORE_PHONEBOOK)
    ConvertLists(object->card.pLists);
  else if (store == OSIF_STORE_NOTES)
    ConvertLists(object->note.pLists);
  else if (store == OSIF_STORE_CALENDAR)
    ConvertLists(object->cal.pLists);
  else
    ConvertMessage(object);
}

}  // namespace pimfuzz
