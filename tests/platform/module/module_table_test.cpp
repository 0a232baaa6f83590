// Loading, finding and freeing modules in the in-process table.
#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "platform/system/system_info.h"

namespace zel::module {
namespace {

// Checks an in-process table that stands in for the system loader: modules are registered by name
// with exports and resources, then loaded, looked up and freed through the Win32-style calls. This
// function and the next are the exports of the test module, told apart by their results. The
// fixture resets the table around each test because it is shared state, and names a main module
// whose folder completes the path of modules loaded by bare name. Loads are reference counted, so
// the tests pair each successful load with a free wherever the count matters.
int Answer42() { return 42; }
int Answer7() { return 7; }

class ModuleTableTest : public ::testing::Test {
 protected:
  // The reset comes first so that nothing registered or loaded earlier can answer a lookup. No
  // module is loaded here; each test takes its own references.
  void SetUp() override {
    ResetModuleTable();
    SetMainModule(u"C:\\Program Files\\Veltrix\\zelcfg.exe");
    RegisterModule(u"zelres.dll", {{"Answer42", AsFarProc(&Answer42)}, {"Answer7", AsFarProc(&Answer7)}},
                   {.strings = {{1, u"one"}}});
  }
  void TearDown() override { ResetModuleTable(); }
};

// Builds the string from the returned length, so a failed call, which returns 0, gives an empty
// string.
std::u16string FileNameOf(HMODULE module) {
  WCHAR buffer[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, buffer, MAX_PATH);
  return std::u16string(buffer, n);
}

TEST_F(ModuleTableTest, BareNameAndFullPathFindTheSameModuleCaseInsensitively) {
  // The folder part and letter case are ignored, and a name without an extension finds the .dll.
  struct Case {
    const char16_t* path;
  } cases[] = {{u"zelres.dll"}, {u"ZELRES.DLL"}, {u"zelres"}, {u"C:\\Program Files\\Veltrix\\zelres.dll"},
               {u"D:\\elsewhere\\ZelRes.Dll"}, {u"relative/dir/zelres.dll"}};
  // This reference keeps the module loaded across the loop. Without it each FreeLibrary would drop
  // the count to zero, and the next load would return a new handle.
  const HMODULE first = LoadLibraryW(cases[0].path);
  ASSERT_NE(first, nullptr);
  for (const auto& c : cases) {
    // Narrows each char16_t to char for the trace text, which works because these paths are plain
    // ASCII.
    SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
    const HMODULE h = LoadLibraryW(c.path);
    EXPECT_EQ(h, first);
    EXPECT_TRUE(FreeLibrary(h));
  }
  EXPECT_TRUE(FreeLibrary(first));
}

TEST_F(ModuleTableTest, NarrowNamesLoadTheSameModule) {
  const HMODULE wide = LoadLibraryW(u"zelres.dll");
  EXPECT_EQ(LoadLibraryA("C:\\Program Files\\Veltrix\\ZELRES.dll"), wide);
  EXPECT_EQ(LoadLibraryExA("zelres", nullptr, 0), wide);
  EXPECT_EQ(LoadLibraryA("other.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // Three loads succeeded, one wide and two narrow, so three frees balance them; the failed load
  // added no reference.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(FreeLibrary(wide));
}

TEST_F(ModuleTableTest, MissingModuleFailsWithModNotFound) {
  // The last two entries contain no file name at all and fail just like an unknown module.
  for (const char16_t* path : {u"nothere.dll", u"C:\\Program Files\\Veltrix\\nothere.dll", u"", u"C:\\dir\\"}) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(path), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
}

TEST_F(ModuleTableTest, UnregisteredModuleActsAsMissingLibrary) {
  ASSERT_TRUE(UnregisterModule(u"ZELRES.DLL"));
  EXPECT_EQ(LoadLibraryW(u"zelres.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_FALSE(UnregisterModule(u"zelres.dll"));
}

TEST_F(ModuleTableTest, GetProcAddressFindsExportsByExactName) {
  const HMODULE h = LoadLibraryW(u"zelres.dll");
  ASSERT_NE(h, nullptr);
  // The pointer is cast back to the function's real type before the call, as calling through
  // another type is undefined.
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(h, "Answer42"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // Unlike module names, export names are case-sensitive, so "answer42" does not find "Answer42".
  for (const char* missing : {"answer42", "Nothing", ""}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(h, missing), nullptr) << missing;
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  // A pointer value this small is read as an ordinal rather than as the address of a name.
  EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(uintptr_t{1})), nullptr);  // by ordinal
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  FreeLibrary(h);
}

TEST_F(ModuleTableTest, ExportCanBeMadeMissingAndBack) {
  const HMODULE h = LoadLibraryW(u"zelres.dll");
  // The switch takes effect on a module that is already loaded and touches only the named export.
  ASSERT_TRUE(SetExportMissing(u"zelres.dll", "Answer7", true));
  EXPECT_EQ(GetProcAddress(h, "Answer7"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_NE(GetProcAddress(h, "Answer42"), nullptr);
  ASSERT_TRUE(SetExportMissing(u"zelres.dll", "Answer7", false));
  EXPECT_NE(GetProcAddress(h, "Answer7"), nullptr);
  EXPECT_FALSE(SetExportMissing(u"other.dll", "Answer7", true));
  FreeLibrary(h);
}

TEST_F(ModuleTableTest, FreeLibraryCountsReferencesAndInvalidatesAtZero) {
  // Two loads of one module share a handle with a count of 2; the first free leaves 1 and the
  // second leaves 0.
  const HMODULE a = LoadLibraryW(u"zelres.dll");
  const HMODULE b = LoadLibraryW(u"zelres.dll");
  ASSERT_EQ(a, b);
  EXPECT_TRUE(FreeLibrary(a));
  // Looking up the handle adds no reference, as the single free that follows still unloads the
  // module.
  EXPECT_EQ(GetModuleHandleW(u"zelres.dll"), a);
  EXPECT_NE(GetProcAddress(a, "Answer42"), nullptr);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(GetModuleHandleW(u"zelres.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // Once the count is zero the old handle itself is rejected, so the error is an invalid handle
  // and not a missing export.
  EXPECT_EQ(GetProcAddress(a, "Answer42"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FreeLibrary(a));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  const HMODULE again = LoadLibraryW(u"zelres.dll");
  EXPECT_NE(again, a);  // handles are not reused
  FreeLibrary(again);
}

TEST_F(ModuleTableTest, DataFileLoadHasNoExportsAndIsNotAModuleHandle) {
  // Either flag alone, or both together, makes a data-only load.
  for (DWORD flags : {LOAD_LIBRARY_AS_DATAFILE, LOAD_LIBRARY_AS_IMAGE_RESOURCE,
                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE}) {
    SCOPED_TRACE(flags);
    const HMODULE data = LoadLibraryExW(u"C:\\Program Files\\Veltrix\\zelres.dll", nullptr, flags);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GetProcAddress(data, "Answer42"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The lookup by name ignores data-only loads, even while one is open.
    EXPECT_EQ(GetModuleHandleW(u"zelres.dll"), nullptr);
    EXPECT_EQ(GetModuleFileNameW(data, nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // The same file can be open as data and as code at once, under separate handles with separate
    // references.
    const HMODULE code = LoadLibraryW(u"zelres.dll");
    EXPECT_NE(code, data);
    EXPECT_NE(GetProcAddress(code, "Answer42"), nullptr);
    // Both references go before the next flag is tried; a code load left open would make the
    // GetModuleHandleW check fail.
    EXPECT_TRUE(FreeLibrary(code));
    EXPECT_TRUE(FreeLibrary(data));
  }
}

TEST_F(ModuleTableTest, BadArgumentsFailWithInvalidParameter) {
  int dummy = 0;
  // The three cases are a null name, a file handle where only null is accepted, and a flag bit
  // that is not supported.
  struct Case {
    LPCWSTR name;
    HANDLE file;
    DWORD flags;
  } cases[] = {{nullptr, nullptr, 0}, {u"zelres.dll", reinterpret_cast<HANDLE>(&dummy), 0},
               {u"zelres.dll", nullptr, 0x80000000u}};
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(c.name, c.file, c.flags), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST_F(ModuleTableTest, EveryLoadRequestIsRecordedWithThePathAsked) {
  // Empties the log first, so the count of two covers only the loads below.
  ClearLoadRequests();
  const HMODULE h = LoadLibraryW(u"C:\\Program Files\\Veltrix\\zelres.dll");
  // A failed load is logged too, with its flags and loaded set to false.
  LoadLibraryExW(u"missing.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  const auto requests = LoadRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, u"C:\\Program Files\\Veltrix\\zelres.dll");
  EXPECT_EQ(requests[0].flags, 0u);
  EXPECT_TRUE(requests[0].loaded);
  EXPECT_EQ(requests[1].path, u"missing.dll");
  EXPECT_EQ(requests[1].flags, LOAD_LIBRARY_AS_DATAFILE);
  EXPECT_FALSE(requests[1].loaded);
  FreeLibrary(h);
  ClearLoadRequests();
  EXPECT_TRUE(LoadRequests().empty());
}

TEST_F(ModuleTableTest, ModuleFileNameIsThePathUsedOrTheMainModulesFolder) {
  const HMODULE full = LoadLibraryW(u"D:\\Tools\\ZelRes.dll");
  EXPECT_EQ(FileNameOf(full), u"D:\\Tools\\ZelRes.dll");
  // This load adds a second reference without changing the stored path, which is why two frees
  // follow.
  EXPECT_EQ(LoadLibraryW(u"zelres.dll"), full);
  EXPECT_EQ(FileNameOf(full), u"D:\\Tools\\ZelRes.dll");  // the first load names it
  FreeLibrary(full);
  FreeLibrary(full);
  // The module was fully unloaded, so its path is worked out again: the main module's folder plus
  // the bare name.
  const HMODULE bare = LoadLibraryW(u"zelres.dll");
  EXPECT_EQ(FileNameOf(bare), u"C:\\Program Files\\Veltrix\\zelres.dll");
  FreeLibrary(bare);
  EXPECT_EQ(FileNameOf(nullptr), u"C:\\Program Files\\Veltrix\\zelcfg.exe");
  EXPECT_EQ(FileNameOf(GetModuleHandleW(nullptr)), u"C:\\Program Files\\Veltrix\\zelcfg.exe");
  EXPECT_EQ(GetModuleHandleW(u"ZELCFG.EXE"), GetModuleHandleW(nullptr));
}

TEST_F(ModuleTableTest, ModuleFileNameTruncatesToTheBuffer) {
  WCHAR buffer[8];
  // The filler shows up in the comparison if the truncated result is not terminated.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // A truncated call returns the buffer size, 8, while the text holds 7 characters plus the NUL.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 8), 8u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buffer), u"C:\\Prog");
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 0), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  const std::u16string path = u"C:\\Program Files\\Veltrix\\zelcfg.exe";
  // The path has 35 characters, so 36 is the smallest buffer that fits it with its NUL.
  std::vector<WCHAR> exact(path.size() + 1);
  EXPECT_EQ(GetModuleFileNameW(nullptr, exact.data(), static_cast<DWORD>(exact.size())), path.size());
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(exact.data()), path);
  // With room for 35 the return value is 35 again, the same as on success, so only the last error
  // reveals the truncation.
  EXPECT_EQ(GetModuleFileNameW(nullptr, exact.data(), static_cast<DWORD>(path.size())), path.size());
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);  // no room for the NUL
}

TEST_F(ModuleTableTest, LoadedModuleKeepsItsImageAfterReRegistration) {
  const HMODULE h = LoadLibraryW(u"zelres.dll");
  // Registering again replaces what later loads see; the loaded handle keeps its old exports until
  // its count reaches zero.
  RegisterModule(u"zelres.dll", {{"Answer7", AsFarProc(&Answer7)}});
  EXPECT_NE(GetProcAddress(h, "Answer42"), nullptr);
  FreeLibrary(h);
  const HMODULE fresh = LoadLibraryW(u"zelres.dll");
  EXPECT_EQ(GetProcAddress(fresh, "Answer42"), nullptr);
  EXPECT_NE(GetProcAddress(fresh, "Answer7"), nullptr);
  FreeLibrary(fresh);
}

TEST_F(ModuleTableTest, MainModuleCannotBeFreed) {
  // The call reports success, yet the module stays loaded and can still be queried.
  EXPECT_TRUE(FreeLibrary(GetModuleHandleW(nullptr)));
  WCHAR buffer[MAX_PATH];
  EXPECT_GT(GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, MAX_PATH), 0u);
  // Null stands for the main module in lookups, but FreeLibrary does not accept it.
  EXPECT_FALSE(FreeLibrary(nullptr));
}

}  // namespace
}  // namespace zel::module

namespace zel::module {
namespace {

using IsWow64ProcessFn = BOOL (*)(HANDLE, BOOL*);

TEST(SystemModules, Kernel32IsLoadedFromTheStartAndSurvivesATableReset) {
  // This test has no fixture, so it resets the table itself; kernel32 must be there right
  // afterwards without being registered.
  ResetModuleTable();
  HMODULE kernel32 = GetModuleHandleW(u"KERNEL32");
  ASSERT_NE(kernel32, nullptr);
  const auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(GetProcAddress(kernel32, "IsWow64Process"));
  ASSERT_NE(isWow64, nullptr);
  // Starts as TRUE so that the FALSE checked below must have been written by the call.
  BOOL wow64 = TRUE;
  EXPECT_EQ(isWow64(GetCurrentProcess(), &wow64), TRUE);
  EXPECT_EQ(wow64, FALSE);
  // Adds a reference to the same handle, which the next FreeLibrary gives back.
  EXPECT_EQ(LoadLibraryW(u"kernel32.dll"), kernel32);
  EXPECT_TRUE(FreeLibrary(kernel32));
  EXPECT_EQ(GetModuleHandleW(u"kernel32.dll"), kernel32);  // the process's own reference stays
}

}  // namespace
}  // namespace zel::module
