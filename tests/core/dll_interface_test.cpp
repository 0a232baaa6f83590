// DLLInterface: loading once, the error of a failed load, export lookup, unloading.
#include "core/dll_interface.h"

#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/module/module_registry.h"

namespace {

int Dial() { return 1; }

// The smallest subclass: one entry point.
class DialInterface : public DLLInterface {
 public:
  DialInterface() : DLLInterface(u"C:\\Windows\\System32\\RASAPI32.DLL") {}
  bool Load() override {
    // Load fails both when the library cannot be loaded and when the export is missing.
    m_dial = LoadDLL() ? reinterpret_cast<int (*)()>(GetPtr("RasDialW")) : nullptr;
    return m_dial != nullptr;
  }
  bool Unload() override {
    // Cleared before the library goes, because the pointer leads into it.
    m_dial = nullptr;
    return UnLoadDLL();
  }
  int (*m_dial)() = nullptr;
};

class DllInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { zel::module::ResetModuleTable(); }
  void TearDown() override { zel::module::ResetModuleTable(); }
};

TEST_F(DllInterfaceTest, LoadsOnceLooksUpAndUnloads) {
  // Registered by bare lower-case name, though the subclass asks for a full path in capitals.
  zel::module::RegisterModule(u"rasapi32.dll", {{"RasDialW", zel::module::AsFarProc(&Dial)}});
  DialInterface ras;
  EXPECT_EQ(ras.GetPtr("RasDialW"), nullptr) << "not loaded yet";
  ASSERT_TRUE(ras.Load());
  EXPECT_EQ(ras.m_dial(), 1);
  EXPECT_TRUE(ras.LoadDLL());
  EXPECT_EQ(zel::module::LoadRequests().size(), 1u) << "loaded once";
  EXPECT_EQ(ras.GetPtr("RasHangUpW"), nullptr);
  EXPECT_EQ(ras.GetPtr(nullptr), nullptr);
  EXPECT_TRUE(ras.Unload());
  EXPECT_FALSE(ras.UnLoadDLL()) << "nothing left to free";
  EXPECT_EQ(GetModuleHandleW(u"rasapi32.dll"), nullptr);
}

TEST_F(DllInterfaceTest, FailedLoadKeepsTheSystemsError) {
  DialInterface ras;
  EXPECT_FALSE(ras.Load());
  EXPECT_EQ(ras.m_dwLastError, ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(ras.m_hModule, nullptr);
}

TEST_F(DllInterfaceTest, DestructorFreesALoadedLibrary) {
  zel::module::RegisterModule(u"rasapi32.dll", {{"RasDialW", zel::module::AsFarProc(&Dial)}});
  {
    DialInterface ras;
    ASSERT_TRUE(ras.Load());
    EXPECT_NE(GetModuleHandleW(u"rasapi32.dll"), nullptr);
  }
  EXPECT_EQ(GetModuleHandleW(u"rasapi32.dll"), nullptr);
}

}  // namespace
