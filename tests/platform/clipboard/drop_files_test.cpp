// File drops: the block a list of paths makes and DragQueryFileW reading it back, bounded by
// the block's size for every malformed block.
#include "platform/clipboard/drop_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/clipboard/global_memory.h"

namespace {

// Checks the memory block behind a file drop from both ends. Paths packed by DropFilesBlock, or
// bytes put together by hand from Header, are copied by Drop into global memory and read back with
// DragQueryFileW. Index 0xFFFFFFFF asks for the number of files; another index asks for that path
// and returns its length without the terminator. Each block made by Drop stays with the test,
// which hands it to Free at the end.
HDROP Drop(const std::vector<BYTE>& bytes) {
  HGLOBAL memory = GlobalAlloc(GHND, bytes.size());
  if (!bytes.empty()) {
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
  }
  return reinterpret_cast<HDROP>(memory);
}

void Free(HDROP drop) { GlobalFree(reinterpret_cast<HGLOBAL>(drop)); }

// pFiles is the byte offset from the start of the block to the list. The header is 20 bytes long,
// so 20 means the list follows it directly.
std::vector<BYTE> Header(DWORD pFiles, BOOL wide) {
  DROPFILES header{};
  header.pFiles = pFiles;
  header.fWide = wide;
  std::vector<BYTE> bytes(sizeof header);
  std::memcpy(bytes.data(), &header, sizeof header);
  return bytes;
}

TEST(DropFiles, PathsComeBackByIndexWithLengthsAndBoundedCopies) {
  HDROP drop = Drop(zel::clipboard::DropFilesBlock({u"C:\\a.png", u"C:\\pictures\\b.jpg"}));
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
  // Without a buffer the call gives the length alone; a caller must add one for the terminator.
  EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 17u);
  WCHAR path[32];
  EXPECT_EQ(DragQueryFileW(drop, 0, path, 32), 8u);
  EXPECT_EQ(std::u16string(path), u"C:\\a.png");
  // Five units hold four characters and the terminator, and the return value counts what was
  // copied, not the full 17.
  EXPECT_EQ(DragQueryFileW(drop, 1, path, 5), 4u) << "cut to the buffer, terminated";
  EXPECT_EQ(std::u16string(path), u"C:\\p");
  EXPECT_EQ(DragQueryFileW(drop, 2, path, 32), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  Free(drop);
}

TEST(DropFiles, ANarrowListReadsToo) {
  std::vector<BYTE> bytes = Header(20, FALSE);
  // The length 10 is given because the text contains NULs: 8 characters, one NUL to end the path
  // and one to end the list.
  for (char c : std::string("C:\\x.gif\0\0", 10)) bytes.push_back(static_cast<BYTE>(c));
  HDROP drop = Drop(bytes);
  WCHAR path[16];
  EXPECT_EQ(DragQueryFileW(drop, 0, path, 16), 8u);
  EXPECT_EQ(std::u16string(path), u"C:\\x.gif");
  Free(drop);
}

TEST(DropFiles, MalformedBlocksListNothing) {
  auto withWideText = [](std::vector<BYTE> bytes, const std::u16string& text) {
    const auto* p = reinterpret_cast<const BYTE*>(text.data());
    bytes.insert(bytes.end(), p, p + text.size() * sizeof(char16_t));
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  // Offset 8 falls within the 20-byte header, and 400 is past a block of 20 + 12 bytes. The fourth
  // row has no NUL at all, and the last stops after 8 units, partway through its second path.
  const Case cases[] = {
      {"shorter than its header", {1, 2, 3}},
      {"files offset inside the header", withWideText(Header(8, TRUE), std::u16string(u"C:\\a\0\0", 6))},
      {"files offset past the block", withWideText(Header(400, TRUE), std::u16string(u"C:\\a\0\0", 6))},
      {"list without its ending", withWideText(Header(20, TRUE), u"C:\\a")},
      {"last path without terminator", withWideText(Header(20, TRUE), std::u16string(u"C:\\a\0C:\\b", 8))},
  };
  for (const Case& c : cases) {
    HDROP drop = Drop(c.bytes);
    SetLastError(0);
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 0u) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << c.what;
    // A marker that shows whether a failed read touched the buffer.
    WCHAR path[8] = {u'z'};
    EXPECT_EQ(DragQueryFileW(drop, 0, path, 8), 0u) << c.what;
    EXPECT_EQ(path[0], u'z') << c.what << ": nothing written";
    Free(drop);
  }
  // A value that is no block at all is told apart from a block with bad contents: invalid handle
  // against invalid data.
  EXPECT_EQ(DragQueryFileW(reinterpret_cast<HDROP>(0x1234), 0xFFFFFFFFu, nullptr, 0), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(DropFiles, AnEmptyListHoldsNoFiles) {
  HDROP drop = Drop(zel::clipboard::DropFilesBlock({}));
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 0u);
  Free(drop);
}

}  // namespace
