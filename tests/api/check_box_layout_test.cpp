// The check box's layout in a message box, by placement, with and without the statics that
// make the box grow, and the system-menu bits.
#include "api/check_box_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace orvapiM;

// A 300 by 120 client area in a 316 by 159 window at (100, 200): the text at (60, 12), two
// buttons on one line from y 70 to 93.
CheckBoxLayoutInput Geometry(DWORD style) {
  CheckBoxLayoutInput in;
  in.dialog = {100, 200, 416, 359};
  in.client = {0, 0, 300, 120};
  in.children = {{u"STATIC", 0x14, {12, 12, 44, 44}},
                 {u"STATIC", CHECKBOX_TEXT_STATIC_ID, {60, 12, 280, 44}},
                 {u"BUTTON", 1, {70, 70, 145, 93}},
                 {u"BUTTON", 2, {155, 70, 230, 93}}};
  in.textWidth = 100;
  in.textHeight = 16;
  in.menuWidth = 18;
  in.menuHeight = 20;
  in.style = style;
  in.hasCheckText = true;
  return in;
}

struct PlacementCase {
  const char* name;
  DWORD placement;
  LayoutRect checkBox;
  LONG buttonTop;  // the first button afterwards
  LONG dialogTop;
  LONG dialogHeight;
  bool separator;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, PutsTheCheckBoxAndGrowsTheBoxAboutItsCentre) {
  const PlacementCase& c = GetParam();
  const CheckBoxLayout out = LayOutCheckBox(Geometry(c.placement));
  ASSERT_TRUE(out.checkBox.has_value());
  EXPECT_EQ(*out.checkBox, c.checkBox);
  EXPECT_EQ(out.children[2].rect.top, c.buttonTop);
  EXPECT_EQ(out.dialog.top, c.dialogTop);
  EXPECT_EQ(out.dialog.Height(), c.dialogHeight);
  EXPECT_EQ(out.separator.has_value(), c.separator);
  // The icon never moves; the text moves with the buttons unless the box goes at the bottom.
  EXPECT_EQ(out.children[0].rect, Geometry(0).children[0].rect);
}

// Check box 100 + 18 + 1 = 119 wide and max(16, 20) = 20 high.
INSTANTIATE_TEST_SUITE_P(
    Styles, Placement,
    ::testing::Values(PlacementCase{"Centred", 0, {90, 70, 209, 90}, 110, 183, 193, false},
                      PlacementCase{"TextLeft", CHECKBOX_BELOW_TEXT_LEFT, {60, 70, 179, 90}, 110, 183, 193, false},
                      PlacementCase{"Bottom", CHECKBOX_AT_BOTTOM, {5, 128, 124, 148}, 70, 186, 188, true},
                      PlacementCase{"UnderButtons", CHECKBOX_UNDER_BUTTONS, {60, 101, 179, 121}, 110, 197, 166, false}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(CheckBoxLayout, TheBottomSeparatorSpansTheClientAreaUnderIt) {
  const CheckBoxLayout out = LayOutCheckBox(Geometry(CHECKBOX_AT_BOTTOM));
  ASSERT_TRUE(out.separator.has_value());
  EXPECT_EQ(*out.separator, (LayoutRect{0, 124, 300, 126}));
  EXPECT_EQ(out.children[1].rect, Geometry(0).children[1].rect);
}

TEST(CheckBoxLayout, WithoutCheckTextOrTextStaticOnlyTheSystemMenuChanges) {
  CheckBoxLayoutInput noText = Geometry(CHECKBOX_GREY_CLOSE);
  noText.hasCheckText = false;
  CheckBoxLayoutInput noStatic = Geometry(CHECKBOX_NO_SYSTEM_MENU);
  noStatic.children.erase(noStatic.children.begin() + 1);
  for (const CheckBoxLayoutInput& in : {noText, noStatic}) {
    const CheckBoxLayout out = LayOutCheckBox(in);
    EXPECT_FALSE(out.checkBox.has_value());
    EXPECT_EQ(out.children, in.children);
    EXPECT_EQ(out.dialog, in.dialog);
  }
  EXPECT_TRUE(LayOutCheckBox(noText).closeGreyed);
  EXPECT_FALSE(LayOutCheckBox(noText).systemMenuRemoved);
  EXPECT_TRUE(LayOutCheckBox(noStatic).systemMenuRemoved);
}

TEST(CheckBoxLayout, TheLastStaticFromCafeUpMovesWithTheButtons) {
  CheckBoxLayoutInput in = Geometry(0);
  in.children.push_back({u"STATIC", 0xCAFE, {12, 96, 280, 110}});
  const CheckBoxLayout out = LayOutCheckBox(in);
  EXPECT_EQ(out.children[4].rect.top, 96 + 20 + 20);
  // The text is no longer the last such static: it stays.
  EXPECT_EQ(out.children[1].rect, in.children[1].rect);
}

}  // namespace
