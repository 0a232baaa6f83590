// FindExecutableW: the program of a file's class, program files as their own program, and the
// answers for missing files and files without an association.
#include "platform/shell/find_executable.h"

#include <gtest/gtest.h>

#include "platform/registry/test_registry.h"
#include "platform/shell/shell_execute.h"
#include "platform/text/utf.h"
#include "tests/platform/file/sandbox.h"

namespace {

class FindExecutableTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    for (const char* name : {"doc/letter.txt", "doc/page.htm", "doc/tool.exe", "doc/plain.odd", "doc/noext"})
      WriteHostFile(name, "x");
    ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                                "[HKEY_CLASSES_ROOT\\.txt]\n@=\"txtfile\"\n"
                                "[HKEY_CLASSES_ROOT\\txtfile\\shell\\open\\command]\n"
                                "@=\"C:\\\\Windows\\\\notepad.exe %1\"\n"
                                "[HKEY_CLASSES_ROOT\\.htm]\n@=\"htmlfile\"\n"
                                "[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\n"
                                "@=\"\\\"C:\\\\Program Files\\\\Browser\\\\browse.exe\\\" -url \\\"%1\\\"\"\n"),
              0u);
  }
  zel::registry::ScopedTestRegistry m_registry;
};

TEST_F(FindExecutableTest, AnswersPerFile) {
  struct Case {
    const char16_t *file, *directory;
    INT_PTR answer;
    const char16_t* program;
  } cases[] = {
      {u"C:\\doc\\letter.txt", nullptr, FIND_EXECUTABLE_FOUND, u"C:\\Windows\\notepad.exe"},
      {u"letter.txt", u"C:\\doc", FIND_EXECUTABLE_FOUND, u"C:\\Windows\\notepad.exe"},
      {u"page.htm", u"C:\\doc", FIND_EXECUTABLE_FOUND, u"C:\\Program Files\\Browser\\browse.exe"},
      {u"C:\\doc\\tool.exe", nullptr, FIND_EXECUTABLE_FOUND, u"C:\\doc\\tool.exe"},
      {u"C:\\doc\\plain.odd", nullptr, SE_ERR_NOASSOC, u""},
      {u"C:\\doc\\noext", nullptr, SE_ERR_NOASSOC, u""},
      {u"C:\\doc\\missing.txt", nullptr, SE_ERR_FNF, u""},
      {u"C:\\doc", nullptr, SE_ERR_FNF, u""},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so that the failing cases prove the buffer is emptied and does not keep
    // an old program path.
    WCHAR result[MAX_PATH] = u"old";
    // The returned handle is really a number: FIND_EXECUTABLE_FOUND or an SE_ERR code, hence the
    // cast.
    EXPECT_EQ(reinterpret_cast<INT_PTR>(FindExecutableW(c.file, c.directory, result)), c.answer)
        << zel::text::Utf16ToUtf8(c.file);
    EXPECT_EQ(std::u16string(result), c.program) << zel::text::Utf16ToUtf8(c.file);
  }
  WCHAR result[MAX_PATH];
  // A null file name is answered like a missing file.
  EXPECT_EQ(reinterpret_cast<INT_PTR>(FindExecutableW(nullptr, nullptr, result)), SE_ERR_FNF);
}

}  // namespace
