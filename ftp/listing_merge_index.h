// The old children of a folder being listed again, indexed by name, so that each listed entry
// finds its old item in constant time: the item FindChildByName would find among the
// children not yet claimed.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/win_types.h"

class CFolderItem;

class CListingMergeIndex {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  explicit CListingMergeIndex(const std::vector<CFolderItem*>& children);

  // The first unclaimed position whose raw name, or (for a name that had XML escapes) display
  // name, equals name ignoring case; npos when there is none.
  size_t Find(std::u16string_view name);
  void Claim(size_t nPos) { m_claimed[nPos] = true; }

 private:
  struct Positions {
    std::vector<size_t> positions;  // ascending
    size_t next = 0;                // positions before it are all claimed
  };
  size_t FirstUnclaimed(std::unordered_map<WString, Positions>& map, const WString& key);

  std::unordered_map<WString, Positions> m_byRawName;
  std::unordered_map<WString, Positions> m_byDisplayName;
  std::vector<bool> m_claimed;
};
