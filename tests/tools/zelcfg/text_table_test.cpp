// Aligned tables: columns as wide as their widest cell, two spaces apart, no trailing blanks.
#include "tools/zelcfg/text_table.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zelcfg {
namespace {

// Builds small tables and compares their whole text, so that each blank counts. Render writes a
// table to a string and leaves it unchanged, which lets a test add rows and render again.
std::string Render(const TextTable& t) {
  std::ostringstream out;
  t.Write(out);
  return out.str();
}

TEST(TextTableTest, PadsEveryColumnButTheLast) {
  TextTable t;
  t.AddRow({"A", "BB", "C"});
  t.AddRow({"long", "x", "last column"});
  EXPECT_EQ(Render(t),
            "A     BB  C\n"
            "long  x   last column\n");
}

TEST(TextTableTest, AlignsMultiByteNamesByCharacters) {
  TextTable t;
  // Five bytes but four characters: padding to the width of "cafes" takes one blank, plus two
  // between columns, which makes three.
  t.AddRow({"caf\xC3\xA9", "1"});
  t.AddRow({"cafes", "2"});
  EXPECT_EQ(Render(t),
            "caf\xC3\xA9   1\n"
            "cafes  2\n");
}

TEST(TextTableTest, CellsAreMadePrintableBeforeMeasuring) {
  TextTable t;
  // The newline becomes "?", so the cell is three wide and cannot break the row.
  t.AddRow({"a\nb", "x"});
  t.AddRow({"abcd", "y"});
  EXPECT_EQ(Render(t),
            "a?b   x\n"
            "abcd  y\n");
}

TEST(TextTableTest, ShortRowsAndEmptyTables) {
  TextTable t;
  EXPECT_EQ(Render(t), "");
  t.AddRow({"one", "two"});
  t.AddRow({"x"});
  EXPECT_EQ(Render(t),
            "one  two\n"
            "x\n");
}

TEST(TextTableTest, EmptyLastCellsLeaveNoPadding) {
  TextTable t;
  t.AddRow({"name", "size", ""});
  // Neither the blanks for "size" nor the gaps before empty cells may remain after "a".
  t.AddRow({"a", "", ""});
  EXPECT_EQ(Render(t),
            "name  size\n"
            "a\n");
}

}  // namespace
}  // namespace zelcfg
