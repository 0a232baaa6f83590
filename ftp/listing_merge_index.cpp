// CListingMergeIndex: names folded the way FindChildByName compares them.
#include "ftp/listing_merge_index.h"

#include <algorithm>

#include "ftp/folder_item.h"
#include "platform/text/case_fold.h"

CListingMergeIndex::CListingMergeIndex(const std::vector<CFolderItem*>& children) : m_claimed(children.size(), false) {
  for (size_t i = 0; i < children.size(); ++i) {
    m_byRawName[zel::text::Upcase(children[i]->GetName())].positions.push_back(i);
    if (children[i]->HasXmlChars())
      m_byDisplayName[zel::text::Upcase(children[i]->GetDisplayNameW())].positions.push_back(i);
  }
}

size_t CListingMergeIndex::FirstUnclaimed(std::unordered_map<WString, Positions>& map, const WString& key) {
  const auto it = map.find(key);
  if (it == map.end()) return npos;
  Positions& p = it->second;
  while (p.next < p.positions.size() && m_claimed[p.positions[p.next]]) ++p.next;
  return p.next < p.positions.size() ? p.positions[p.next] : npos;
}

size_t CListingMergeIndex::Find(std::u16string_view name) {
  const WString key = zel::text::Upcase(name);
  // npos is the largest size_t, so the smaller of the two is the earlier match.
  return std::min(FirstUnclaimed(m_byRawName, key), FirstUnclaimed(m_byDisplayName, key));
}
