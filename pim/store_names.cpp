// Short names of the PIM stores.
#include "pim/store_names.h"

// Uses the id as an index into a fixed table, so the order of entries is the mapping.
LPCWSTR osif_GetStoreName(int store_id) {
  static constexpr LPCWSTR kNames[] = {u"pb", u"cal", u"note", u"msg-in", u"msg-sent", u"msg-out", u"msg-drafts"};
  if (store_id < 0 || store_id >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))) return u"unknown";
  return kNames[store_id];
}
