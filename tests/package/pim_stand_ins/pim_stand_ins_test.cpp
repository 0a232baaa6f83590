// The setup library's folder operation, the PIM interface library's save, and the process heap
// they and their callers use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "package/pim_interface/pim_interface_library.h"
#include "package/setup_library/setup_library.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/folder_layout.h"
#include "platform/kernel/heap.h"
#include "platform/module/module.h"

namespace {

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = std::filesystem::temp_directory_path() / ("stand-ins-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_root / "Temp");
    zel::file::UseSandbox(m_root.string());
    zel::package::RegisterSetupLibrary();
    zel::package::ClearSetupLibraryCalls();
    zel::package::RegisterPimInterfaceLibrary();
    zel::package::ClearPimInterfaceCalls();
  }
  void TearDown() override { std::filesystem::remove_all(m_root); }
  template <class Fn>
  Fn Export(const char16_t* library, const char* name) {
    HMODULE module = LoadLibraryW(library);
    EXPECT_NE(module, nullptr);
    return reinterpret_cast<Fn>(GetProcAddress(module, name));
  }
  std::filesystem::path m_root;
};

TEST_F(StandInTest, TheSetupLibraryEmptiesAFolderAndKeepsIt) {
  std::filesystem::create_directories(m_root / "b" / "pb");
  std::ofstream(m_root / "b" / "pb" / "1.vcf") << "x";
  std::ofstream(m_root / "b" / "top.txt") << "y";
  auto op = Export<PFN_ZELSETUP_DirectoryOp>(ZEL_SETUP_LIBRARY_NAME, ZEL_SETUP_DIRECTORY_OP_EXPORT);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op(ZELSETUP_DIROP_EMPTY_FOLDER, "C:\\b", ""), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::is_directory(m_root / "b"));
  EXPECT_TRUE(std::filesystem::is_empty(m_root / "b"));
  EXPECT_EQ(op(ZELSETUP_DIROP_EMPTY_FOLDER, "", ""), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(op(ZELSETUP_DIROP_EMPTY_FOLDER, "C:\\missing", ""), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(op(1, "C:\\b", ""), ERROR_INVALID_PARAMETER);
  const auto calls = zel::package::SetupLibraryCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].path, "C:\\b");
  EXPECT_EQ(calls[3].op, 1u);
}

TEST_F(StandInTest, ThePimInterfaceLibraryWritesEachSaveToANewFile) {
  auto save = Export<PFN_ZELPIMIFSaveObjectEx>(ZEL_PIM_INTERFACE_LIBRARY_NAME, ZEL_PIM_SAVE_OBJECT_EXPORT);
  ASSERT_NE(save, nullptr);
  const BYTE data[] = {'a', 'b'};
  CBTPIMIFFileList files;
  EXPECT_EQ(save(DRAG_DS_VCARD, data, 2, &files), ERROR_SUCCESS);
  EXPECT_EQ(save(DRAG_DS_VCARD, data, 2, &files), ERROR_SUCCESS);
  ASSERT_EQ(files.GetSize(), 2);
  EXPECT_NE(std::u16string(files.GetAt(0)), std::u16string(files.GetAt(1)));
  EXPECT_EQ(std::u16string(files.GetAt(2)), u"");
  EXPECT_EQ(save(4, data, 2, &files), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(save(DRAG_DS_OTHER, nullptr, 2, &files), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(save(DRAG_DS_OTHER, data, 2, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(files.GetSize(), 2);
}

TEST(ProcessHeapTest, AllocatesFreesAndFailsOnRequest) {
  const HANDLE heap = GetProcessHeap();
  auto* block = static_cast<BYTE*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 16));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[15], 0);
  EXPECT_TRUE(HeapFree(heap, 0, block));
  int foreign = 0;
  EXPECT_FALSE(HeapFree(heap, 0, &foreign));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  zel::kernel::SetHeapAllocFailure(true);
  SetLastError(0);
  EXPECT_EQ(HeapAlloc(heap, 0, 16), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  zel::kernel::SetHeapAllocFailure(false);
  EXPECT_EQ(HeapAlloc(reinterpret_cast<HANDLE>(1), 0, 16), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
