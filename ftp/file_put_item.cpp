// The folder tree's record of what a send or a new folder made on the device: the child is
// found or added under the same rules a listing applies.
#include <algorithm>

#include "ftp/folder_item.h"
#include "ftp/remote_name.h"
#include "ftp/scoped_lock.h"

namespace {

// The raw (listed) form of a name: a device lists "&", "<", ">", quotes escaped, so a later
// listing finds the item under the same raw name.
WString EscapeXmlName(std::u16string_view name) {
  WString raw;
  for (char16_t c : name) {
    switch (c) {
      case u'&': raw += u"&amp;"; break;
      case u'<': raw += u"&lt;"; break;
      case u'>': raw += u"&gt;"; break;
      case u'"': raw += u"&quot;"; break;
      case u'\'': raw += u"&apos;"; break;
      default: raw += c; break;
    }
  }
  return raw;
}

void CopyTime(std::u16string_view text, WCHAR (&out)[OBEX_TIME_CCH]) {
  const size_t n = std::min(text.size(), OBEX_TIME_CCH - 1);
  text.copy(out, n);
  out[n] = 0;
}

}  // namespace

CFolderItem* CFolderItem::RecordChild(std::u16string_view name, BOOL fFolder, ULONGLONG ullSize,
                                      std::u16string_view obexTime) {
  if (!IsSafeRemoteName(name)) return nullptr;
  CScopedLock lock(&m_cs);
  size_t nPos = 0;
  CFolderItem* pChild = FindChildByName(name, &nPos);
  if (pChild && (pChild->IsFolder() != 0) != (fFolder != 0)) {
    // An item of the other kind is not reused: a file must not keep a folder's subtree.
    m_arrChildren.erase(m_arrChildren.begin() + static_cast<std::ptrdiff_t>(nPos));
    pChild = nullptr;
  }
  if (!pChild) {
    m_arrChildren.push_back(std::make_unique<CFolderItem>());
    pChild = m_arrChildren.back().get();
  }
  pChild->SetListedState();
  CScopedLock childLock(&pChild->m_cs);
  pChild->m_fIsFolder = fFolder ? 1 : 0;
  pChild->m_pParent = this;
  pChild->SetName(EscapeXmlName(name));
  pChild->m_ullSize = ullSize;
  CopyTime(obexTime, pChild->m_szCreated);
  CopyTime(obexTime, pChild->m_szModified);
  CopyTime(obexTime, pChild->m_szAccessed);
  return pChild;
}
