// A file sandbox with an empty program table for one test, and helpers to place program files
// and start them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/sync.h"
#include "platform/process/process.h"
#include "platform/process/program_table.h"
#include "tests/platform/file/sandbox.h"

namespace process_test {

class ProgramFixture : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    zel::process::ResetProgramTable();
  }
  void TearDown() override {
    zel::process::ResetProgramTable();
    SandboxTest::TearDown();
  }

  // Creates the image file below drive C ("Tools/tool.exe") so that the path exists.
  void PlaceImage(const std::string& relative) { WriteHostFile(relative, "MZ"); }

  // Starts with applicationName given; false when CreateProcessW failed.
  bool Start(const char16_t* application, std::u16string commandLine, PROCESS_INFORMATION* info,
             DWORD flags = 0) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    return CreateProcessW(application, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                          &startup, info) != FALSE;
  }

  // Waits for the end and closes both handles; the exit code.
  static DWORD Finish(const PROCESS_INFORMATION& info) {
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    WaitForSingleObject(info.hThread, INFINITE);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
  }
};

}  // namespace process_test
