// Splitting icon locations into path and index.
#include "desktop/icon_location_split.h"

#include <gtest/gtest.h>

namespace {

using zel::desktop::SplitIconLocation;

TEST(IconLocationSplit, PathAndIndexOfEachForm) {
  struct Case {
    const char16_t* location;
    const char16_t* path;
    int index;
  } cases[] = {
      {u"C:\\Windows\\System32\\DDORes.dll,-120", u"C:\\Windows\\System32\\DDORes.dll", 120},
      {u"C:\\icons.dll,7", u"C:\\icons.dll", 7},
      {u"C:\\icons.dll", u"C:\\icons.dll", 0},
      {u"C:\\icons.dll,0", u"C:\\icons.dll,0", 0},     // index 0: the whole text is the path
      {u"C:\\icons.dll,-0", u"C:\\icons.dll,-0", 0},
      {u"C:\\my,folder\\icon.ico", u"C:\\my,folder\\icon.ico", 0},  // a comma in a folder name
      {u"C:/my,folder/icons.dll,-3", u"C:/my,folder/icons.dll", 3},
      {u"C:\\a,b,-5", u"C:\\a,b", 5},                  // the last comma counts
      {u"C:\\icons.dll,", u"C:\\icons.dll,", 0},
      {u",-4", u",-4", 0},                             // the first character is never the comma
      {u"x,-4", u"x", 4},
      {u"", u"", 0},
  };
  for (const auto& c : cases) {
    const auto split = SplitIconLocation(c.location);
    EXPECT_EQ(split.path, c.path) << std::u16string(c.location).size();
    EXPECT_EQ(split.index, c.index);
  }
}

}  // namespace
