// CDllUtils: which folder each library is loaded from (bare name without installation
// settings), the error report, and who frees the library.
#include "core/dll_utils.h"

#include <gtest/gtest.h>

#include <memory>

#include "core_services_fixture.h"
#include "platform/ui/presenter.h"
#include "platform/ui/scripted_presenter.h"

namespace core_test {
namespace {

// Checks where CDllUtils loads a library from, whether it frees it, and when it reports a failure.
// SetUp registers the libraries with one export, Answer, and PathLoaded builds a short-lived
// CDllUtils and returns the path it asked for. The installation folder comes from the test
// registry, so a test must set it before it constructs the object whose path it checks.
int Answer() { return 5; }

class DllUtilsTest : public CoreServicesFixture {
 protected:
  void SetUp() override {
    CoreServicesFixture::SetUp();
    for (const char16_t* name : {u"zeldevice.dll", u"zelsendto.dll", u"zelsendto_office.dll", u"yaxo_ins.dll",
                                 u"zelsendto_notes.dll", u"zelaudiohelper.dll", u"zelsendto_ie.dll", u"zelsetup.dll",
                                 u"other.dll"})
      zel::module::RegisterModule(name, {{"Answer", zel::module::AsFarProc(&Answer)}});
  }
  static std::u16string PathLoaded(const char16_t* name) {
    // Requests of earlier loads are dropped, so the list afterwards holds just what this one
    // constructor asked for.
    zel::module::ClearLoadRequests();
    CDllUtils dll(name, FALSE, TRUE);
    EXPECT_TRUE(dll.Loaded()) << std::string(name, name + std::char_traits<char16_t>::length(name));
    const auto paths = LoadedPaths();
    // Zero loads or several give a text that equals no expected path, so the caller's comparison
    // fails instead of reading a wrong element.
    return paths.size() == 1 ? paths[0] : u"<not one load>";
  }
};

TEST_F(DllUtilsTest, KnownLibrariesComeFromTheInstallationOthersByBareName) {
  struct Case {
    const char16_t* name;
    const char16_t* withSettings;
  } cases[] = {{u"zeldevice.dll", u"C:\\Prog\\zeldevice.dll"},
               {u"ZELDEVICE.DLL", u"C:\\Prog\\ZELDEVICE.DLL"},  // names compare without case
               {u"yaxo_ins.dll", u"C:\\Prog\\yaxo_ins.dll"},
               {u"zelsendto_notes.dll", u"C:\\Prog\\zelsendto_notes.dll"},
               {u"zelaudiohelper.dll", u"C:\\Prog\\zelaudiohelper.dll"},
               {u"zelsendto_ie.dll", u"C:\\Prog\\zelsendto_ie.dll"},
               {u"zelsetup.dll", u"C:\\Prog\\zelsetup.dll"},
               {u"zelsendto.dll", u"C:\\Prog\\zelsendto.dll"},  // the conditional folder: not WOW64 here
               {u"ZelSendTo_Office.dll", u"C:\\Prog\\ZelSendTo_Office.dll"},
               {u"other.dll", u"other.dll"}};
  for (const auto& c : cases) EXPECT_EQ(PathLoaded(c.name), c.name) << "no installation settings: bare name";
  // The folder ends in a backslash and the name is appended as the caller spelled it. The second
  // pass builds new objects, which must see the setting made after the first pass.
  SetInstallDir(u"C:\\Prog\\");
  for (const auto& c : cases) EXPECT_EQ(PathLoaded(c.name), c.withSettings);
}

TEST_F(DllUtilsTest, AnEmptyOrOverlongInstallFolderFallsBackToTheBareName) {
  SetInstallDir(u"");
  EXPECT_EQ(PathLoaded(u"zeldevice.dll"), u"zeldevice.dll");
  // The folder has 3 + 250 + 1 = 254 characters, and the 13 of the file name make 267, more than
  // the 259 that fit.
  SetInstallDir(u"C:\\" + std::u16string(250, u'd') + u"\\");
  EXPECT_EQ(PathLoaded(u"zeldevice.dll"), u"zeldevice.dll");
}

TEST_F(DllUtilsTest, ExportsAndTheUnloadChoice) {
  {
    CDllUtils dll(u"other.dll", FALSE, TRUE);
    ASSERT_TRUE(dll.Loaded());
    EXPECT_EQ(dll.GetHandle(), GetModuleHandleW(u"other.dll"));
    auto answer = reinterpret_cast<int (*)()>(dll.GetPtr("Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 5);
    EXPECT_EQ(dll.GetPtr("Missing"), nullptr);
    EXPECT_EQ(dll.GetPtr(nullptr), nullptr);
  }
  EXPECT_EQ(GetModuleHandleW(u"other.dll"), nullptr) << "freed with bUnload";
  { CDllUtils kept(u"other.dll", FALSE, FALSE); }
  // GetModuleHandleW adds no reference, so the single FreeLibrary below gives back the one that
  // the destroyed object left behind.
  const HMODULE left = GetModuleHandleW(u"other.dll");
  EXPECT_NE(left, nullptr) << "left loaded without bUnload";
  FreeLibrary(left);
}

TEST_F(DllUtilsTest, NoNameLoadsNothing) {
  // TRUE asks for an error report, yet a null or empty name must not even reach the loader.
  for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u""}) {
    CDllUtils dll(name, TRUE, TRUE);
    EXPECT_FALSE(dll.Loaded());
    EXPECT_EQ(dll.GetPtr("Answer"), nullptr);
  }
  EXPECT_TRUE(zel::module::LoadRequests().empty());
}

TEST_F(DllUtilsTest, FailedLoadIsReportedOnlyWhenAsked) {
  auto presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter scoped(presenter);
  SetInstallDir(u"C:\\Prog\\");
  // Without its registration the load fails with error 126, the number at the end of the expected
  // message.
  zel::module::UnregisterModule(u"zeldevice.dll");
  { CDllUtils quiet(u"zeldevice.dll", FALSE, TRUE); }
  EXPECT_TRUE(presenter->Shown().empty());
  {
    CDllUtils loud(u"zeldevice.dll", TRUE, TRUE);
    EXPECT_FALSE(loud.Loaded());
  }
  const auto shown = presenter->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].model.text, u"The dll C:\\Prog\\zeldevice.dll could not be loaded.\n[126]");
  // The low four bits of a message box style select the buttons, and 0 is MB_OK.
  EXPECT_EQ(shown[0].model.style & 0xF, 0u) << "OK only";
  EXPECT_EQ(shown[0].model.caption, u"Error") << "no title of its own";
}

}  // namespace
}  // namespace core_test
