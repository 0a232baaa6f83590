// Hex dump lines: exact text with bytes that are not printable (high bytes included) and a short
// last line, the refused prefixes and sizes, and the dump sent to the trace.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pim/hex_dump.h"
#include "tests/pim/pim_test_support.h"

namespace {

TEST(HexDumpLineTest, ShowsBytesAndTheirPrintableForm) {
  const BYTE data[] = {'A', 'b', 0x00, 0x1F, 0x7F, 0x80, 0xFF, ' ', '~', '0', '1', '2', '3', '4', '5', '6', 'Z'};
  char line[OSIF_HEX_LINE_CHARS];
  ASSERT_EQ(HexDumpLine("> ", data, sizeof(data), line, sizeof(line)), 16);
  EXPECT_STREQ(line, "> 41 62 00 1F 7F 80 FF 20 7E 30 31 32 33 34 35 36   Ab..... ~0123456");
  ASSERT_EQ(HexDumpLine("", data + 16, 1, line, sizeof(line)), 1);
  EXPECT_EQ(std::string(line), "5A " + std::string(45, ' ') + "  Z" + std::string(15, ' '));
}

TEST(HexDumpLineTest, RefusesLongPrefixesAndShortOutputs) {
  const BYTE data[] = {1, 2, 3};
  char line[OSIF_HEX_LINE_CHARS];
  const std::string longest(OSIF_HEX_PREFIX_CHARS, 'p');
  EXPECT_EQ(HexDumpLine(longest.c_str(), data, 3, line, sizeof(line)), 3);
  EXPECT_EQ(std::strlen(line), OSIF_HEX_LINE_CHARS - 1);
  EXPECT_EQ(HexDumpLine((longest + "p").c_str(), data, 3, line, sizeof(line)), -1);
  EXPECT_EQ(HexDumpLine("", data, 3, nullptr, sizeof(line)), -1);
  EXPECT_EQ(HexDumpLine("", data, 3, line, 66), -1);  // one short of the 67 the line needs
  EXPECT_EQ(HexDumpLine("", data, 3, line, 67), 3);
}

using HexDumpTest = pimtest::PimTest;

TEST_F(HexDumpTest, DumpSendsALinePerBlockWithItsOffset) {
  pimtest::CapturedLog log;
  std::string data(20, 'x');
  HexDump("  ", reinterpret_cast<const BYTE*>(data.data()), data.size());
  DumpObjectHeader(3);
  const std::vector<std::string> expected = {
      "  0000:  78 78 78 78 78 78 78 78 78 78 78 78 78 78 78 78   xxxxxxxxxxxxxxxx",
      "  0010:  78 78 78 78 " + std::string(36, ' ') + "  xxxx" + std::string(12, ' '),
      "OSIF:  Dumping contents of vObject",
      "       Object Type: 03",
  };
  EXPECT_EQ(log.Lines(), expected);
}

}  // namespace
