// Global memory blocks, the clipboard's opening rules and formats, and its data object.
#include "platform/clipboard/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/clipboard/global_memory.h"
#include "platform/clipboard/ole_clipboard.h"

namespace {

// Checks global memory blocks and the clipboard that takes them over. A block belongs to its
// caller until SetClipboardData accepts it; from then on the clipboard frees it when the format is
// replaced or the clipboard is emptied. The tests follow this through GlobalSize, which gives 0
// for a handle that has been freed. The data object works differently, handing out copies that the
// receiver releases. The clipboard is shared state, so its fixture resets it before and after each
// test.
TEST(GlobalMemory, BlocksAreZeroedSizedAndFreedOnce) {
  HGLOBAL memory = GlobalAlloc(GHND, 12);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(GlobalSize(memory), 12u);
  auto* bytes = static_cast<BYTE*>(GlobalLock(memory));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[11], 0);
  // Dropping the last lock returns FALSE although nothing failed; NO_ERROR is what tells it from a
  // real failure.
  EXPECT_FALSE(GlobalUnlock(memory));
  EXPECT_EQ(GetLastError(), NO_ERROR) << "unlocked";
  EXPECT_EQ(GlobalFree(memory), nullptr);
  // Success returns null and failure returns the handle itself, the reverse of what a reader may
  // expect.
  EXPECT_EQ(GlobalFree(memory), memory) << "a block is freed once";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalLock(memory), nullptr);
  EXPECT_EQ(GlobalSize(memory), 0u);
  // One byte above the limit, the smallest size that must be refused.
  EXPECT_EQ(GlobalAlloc(GHND, GLOBAL_MAX_BLOCK_BYTES + 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { zel::clipboard::ResetClipboard(); }
  void TearDown() override { zel::clipboard::ResetClipboard(); }

  // Makes an unlocked block holding the text and its terminator, so "hi" takes 3 bytes. The caller
  // owns it until the clipboard accepts it.
  static HGLOBAL Block(const char* text) {
    HGLOBAL memory = GlobalAlloc(GHND, std::strlen(text) + 1);
    std::memcpy(GlobalLock(memory), text, std::strlen(text) + 1);
    GlobalUnlock(memory);
    return memory;
  }
};

TEST_F(ClipboardTest, OneThreadAtATimeHasItOpen) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(OpenClipboard(nullptr)) << "the same thread may open it again";
  BOOL openedElsewhere = TRUE;
  DWORD error = 0;
  std::thread([&] {
    openedElsewhere = OpenClipboard(nullptr);
    // The last error belongs to the thread that made the call, so it has to be read here and
    // carried out; join makes both values ready to check.
    error = GetLastError();
    EXPECT_FALSE(CloseClipboard());
  }).join();
  EXPECT_FALSE(openedElsewhere);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  // Opens are not counted: one close ends both opens above, and the next close fails.
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
}

TEST_F(ClipboardTest, FormatsAreSetAndReadWhileOpenAndOwnedByTheClipboard) {
  HGLOBAL text = Block("hi");
  // A refused block stays with the caller, which is why the same one can be offered again below.
  EXPECT_EQ(SetClipboardData(CF_TEXT, text), nullptr) << "not open";
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
  // The clipboard returns the very handle it was given, not a copy.
  EXPECT_EQ(GetClipboardData(CF_TEXT), text);
  EXPECT_EQ(GetClipboardData(CF_HDROP), nullptr);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  HGLOBAL replacement = Block("ho");
  EXPECT_EQ(SetClipboardData(CF_TEXT, replacement), replacement);
  EXPECT_EQ(GlobalSize(text), 0u) << "the replaced block was freed";
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GlobalSize(replacement), 0u);
  EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, TheDataObjectHandsOutCopiesOfAFormat) {
  ASSERT_TRUE(zel::clipboard::PutBytesOnClipboard(CF_TEXT, {'a', 'b', 0}));
  IDataObject* data = nullptr;
  ASSERT_EQ(OleGetClipboard(&data), S_OK);
  FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  EXPECT_EQ(data->QueryGetData(&format), S_OK);
  STGMEDIUM medium{};
  ASSERT_EQ(data->GetData(&format, &medium), S_OK);
  EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
  ASSERT_EQ(GlobalSize(medium.hGlobal), 3u);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(medium.hGlobal)), "ab");
  GlobalUnlock(medium.hGlobal);
  // Kept aside because the medium is about to be released and the handle is still needed to ask
  // whether the block is gone.
  HGLOBAL copy = medium.hGlobal;
  ReleaseStgMedium(&medium);
  EXPECT_EQ(GlobalSize(copy), 0u) << "released";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT)) << "the clipboard keeps its own";

  struct Case {
    FORMATETC format;
    HRESULT expected;
  };
  // Each row departs from the good request in one field: a format the clipboard lacks, another
  // medium, another aspect, and an index other than -1.
  for (const Case& c : {Case{{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
                        Case{{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, 4}, DV_E_TYMED},
                        Case{{CF_TEXT, nullptr, 2, -1, TYMED_HGLOBAL}, DV_E_DVASPECT},
                        Case{{CF_TEXT, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL}, DV_E_LINDEX}}) {
    FORMATETC f = c.format;
    EXPECT_EQ(data->GetData(&f, &medium), c.expected);
    // A failed request leaves no handle behind, so the caller has nothing to release.
    EXPECT_EQ(medium.hGlobal, nullptr);
  }
  EXPECT_EQ(data->GetData(nullptr, &medium), E_INVALIDARG);
  // Zero shows that the test held the last reference.
  EXPECT_EQ(data->Release(), 0u);
}

}  // namespace
