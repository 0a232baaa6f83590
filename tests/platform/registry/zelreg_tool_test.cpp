// The zelreg command: import and export through the database named by VELTRIX_REGISTRY, the
// line-numbered refusal of a malformed file, and the usage answer.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "registry_test_files.h"

namespace {

// The command runs as a separate process through the shell, and its exit code, output and exported
// files are compared with what is expected. All runs within a test use the same database file, so
// a later export sees what an earlier import stored. Input and output files get names beside the
// database and are recorded as they are named, which lets TearDown remove them even after a failed
// test.
struct ToolRun {
  int exitCode;
  std::string output;
};

class ZelregTool : public ::testing::Test {
 public:
  ToolRun Zelreg(const std::string& args) {
    const std::string command = "VELTRIX_REGISTRY='" + database.path() + "' '" ZELREG_PATH "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    ToolRun run{-1, {}};
    if (pipe == nullptr) return run;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
  // A file beside the database, removed after the test.
  std::string File(const std::string& name) {
    files.push_back(database.path() + "." + name);
    return files.back();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  void TearDown() override {
    for (const auto& f : files) std::filesystem::remove(f);
  }
  static std::string ReadUtf16AsAscii(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];  // after the BOM; ASCII only here
    return bytes.substr(0, 2) == "\xFF\xFE" ? text : "no BOM";
  }
  // SQL on the database file, as another program would run it.
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.path().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  TestDatabaseFile database;
  std::vector<std::string> files;
};

TEST_F(ZelregTool, ImportsThenExportsInTheStoredCase) {
  const std::string in = Write("in.reg",
                               "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Veltrix\\Devices]\n"
                               "\"Count\"=dword:00000002\n");
  EXPECT_EQ(Zelreg("import '" + in + "'").exitCode, 0);
  const std::string out = File("out.reg");
  // The path is given in another case and with the short root name; the export must answer with
  // the stored case and the full root name.
  const ToolRun exported = Zelreg("export 'HKCU\\SOFTWARE\\veltrix' '" + out + "'");
  EXPECT_EQ(exported.exitCode, 0) << exported.output;
  // Veltrix has no values but still gets its own header, and lines end in CRLF although the input
  // used bare newlines.
  EXPECT_EQ(ReadUtf16AsAscii(out),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Veltrix]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Veltrix\\Devices]\r\n"
            "\"Count\"=dword:00000002\r\n\r\n");
}

TEST_F(ZelregTool, RefusesAMalformedFileWithItsLineAndKeepsTheDatabase) {
  const std::string good = Write("good.reg", "Windows Registry Editor Version 5.00\n[HKCU\\Software\\A]\n\"v\"=dword:1\n");
  ASSERT_EQ(Zelreg("import '" + good + "'").exitCode, 0);
  const std::string bad = Write("bad.reg",
                                "Windows Registry Editor Version 5.00\n"
                                "[HKCU\\Software\\A]\n"
                                "\"v\"=dword:2\n"
                                "[HKCU\\Software\\B]\n"
                                "\n"
                                "; fine so far\n"
                                "\"w\"=hex:01,zz\n");
  const ToolRun run = Zelreg("import '" + bad + "'");
  EXPECT_NE(run.exitCode, 0);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(run.output.rfind("zelreg: line 7: ", 0), 0u) << run.output;
  const std::string out = File("out.reg");
  ASSERT_EQ(Zelreg("export 'HKCU\\Software' '" + out + "'").exitCode, 0);
  EXPECT_NE(ReadUtf16AsAscii(out).find("\"v\"=dword:00000001"), std::string::npos);
  EXPECT_EQ(ReadUtf16AsAscii(out).find("Software\\B"), std::string::npos);
}

TEST_F(ZelregTool, AnswersUsageAndMissingKeysWithNonZeroCodes) {
  // Wrong usage answers 2, while a well-formed command that fails answers 1.
  EXPECT_EQ(Zelreg("").exitCode, 2);
  EXPECT_EQ(Zelreg("frobnicate x").exitCode, 2);
  EXPECT_EQ(Zelreg("--help").exitCode, 0);
  const ToolRun missing = Zelreg("export 'HKCU\\Software\\Nothing' '" + File("none.reg") + "'");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("not found"), std::string::npos) << missing.output;
  // File only reserves the name and creates nothing, so the import finds no file to read.
  EXPECT_EQ(Zelreg("import '" + File("absent.reg") + "'").exitCode, 1);
}

// A run whose one-line error must name its cause, not a number.
struct CauseCase {
  const char* label;
  std::string (*prepare)(ZelregTool& t);  // the arguments
  const char* cause;
};

TEST_F(ZelregTool, ErrorsNameTheirCause) {
  const CauseCase cases[] = {
      {"a folder to import",
       [](ZelregTool& t) {
         const std::string dir = t.File("folder");
         std::filesystem::create_directory(dir);
         return "import '" + dir + "'";
       },
       "a folder, not a file"},
      {"a root key to delete",
       [](ZelregTool& t) {
         return "import '" + t.Write("root.reg", "Windows Registry Editor Version 5.00\n[-HKEY_CURRENT_USER]\n") + "'";
       },
       "line 2: key deletion: a root key cannot be deleted"},
      {"another program's database",
       [](ZelregTool& t) {
         t.Sql("CREATE TABLE notes(body TEXT)");
         return "export HKCU '" + t.File("out.reg") + "'";
       },
       "not a registry database"},
      {"a damaged database",
       [](ZelregTool& t) {
         const std::string seed =
             t.Write("seed.reg", "Windows Registry Editor Version 5.00\n[HKCU\\A]\n\"v\"=dword:1\n");
         EXPECT_EQ(t.Zelreg("import '" + seed + "'").exitCode, 0);
         t.Sql("UPDATE reg_values SET type = 'damaged'");
         return "export HKCU '" + t.File("out.reg") + "'";
       },
       "the registry database is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string args = c.prepare(*this);
    const ToolRun run = Zelreg(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(c.cause), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("error 10"), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((database.path() + suffix).c_str());
  }
}

}  // namespace
