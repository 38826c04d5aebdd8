// Where the page puts its window, as plain functions of what the browser
// reports: the states people reach, a keyboard short or tall, a page zoomed
// into and scrolled.

#include <gtest/gtest.h>

#include "classlib/web/WebPlacement.h"

using namespace classlib;
using namespace classlib::web;

namespace {

// The layout's window at 96 DPI, as TForm::OuterRect() gives it.
constexpr TRect kDesigned{263, 180, 345, 322};

PageView Desktop(int width, int height) {
  return {{0, 0, width, height}, {0, 0, width, height}, false, 1};
}

}  // namespace

TEST(PagePlacement, AMouseWindowStandsWhereDesignedAndMovesOnlyAsFarAsTheAreaNeeds) {
  struct Case {
    TSize page;
    TRect expected;
  };
  const Case cases[] = {
      {{1024, 768}, kDesigned},
      {{500, 400}, {155, 78, 345, 322}},  // up and left just enough
      {{300, 300}, {0, 0, 345, 322}},     // larger than the area: its top left in view
  };
  for (const Case& c : cases) {
    const PageView view = Desktop(c.page.width, c.page.height);
    EXPECT_EQ(PlaceOnPage(kDesigned, view.layout, view, false, {}), c.expected)
        << c.page.width << "x" << c.page.height;
  }
}

TEST(PagePlacement, OnATouchScreenTheWindowIsCentredInTheArea) {
  PageView phone{{0, 0, 390, 844}, {0, 0, 390, 844}, true, 1};
  EXPECT_EQ(PlaceOnPage({0, 0, 390, 364}, phone.layout, phone, false, {}),
            (TRect{0, 240, 390, 364}));
}

// A phone of 390x844 whose window fills its width (390x364, centred at 240),
// the text box from 60 to 240 of the window.
TEST(PagePlacement, AKeyboardLiftsTheWindowJustEnoughAndNeverPastTheTextBoxTop) {
  const TRect window{0, 0, 390, 364};
  const TRect area{0, 0, 390, 844};
  const Typing typing{60, 240};
  struct Case {
    const char* keyboard;
    int visible_height;
    int expected_top;
  };
  const Case cases[] = {
      // The text box's bottom (240 + 240 = 480) stays above the keyboard:
      // the window does not move.
      {"short", 600, 240},
      // Just enough to show the text box's bottom above the keyboard.
      {"half", 422, 182},
      // So tall that the text box cannot show whole: its top stays in view.
      {"tall", 150, -60},
  };
  for (const Case& c : cases) {
    PageView view{area, {0, 0, 390, c.visible_height}, true, 1};
    ASSERT_TRUE(KeyboardUp(view, area, typing)) << c.keyboard;
    EXPECT_EQ(PlaceOnPage(window, area, view, true, typing).top, c.expected_top) << c.keyboard;
  }
}

TEST(PagePlacement, AKeyboardIsUpOnlyWhileThePersonTypesAndThePageIsNotZoomedInto) {
  const TRect area{0, 0, 390, 844};
  const Typing typing{60, 240};
  struct Case {
    const char* state;
    PageView view;
    Typing typing;
    bool keyboard;
    bool shortened;
  };
  const Case cases[] = {
      {"nobody types", {area, {0, 0, 390, 422}, true, 1}, {}, false, false},
      {"only the visible area is shorter (iOS)",
       {area, {0, 0, 390, 422}, true, 1},
       typing,
       true,
       false},
      {"the page itself is shorter (Android's Firefox)",
       {{0, 0, 390, 500}, {0, 0, 390, 500}, true, 1},
       typing,
       true,
       true},
      {"zoomed into, and scrolled", {area, {120, 300, 195, 422}, true, 2}, typing, false, false},
      {"turned: another width",
       {{0, 0, 844, 390}, {0, 0, 844, 390}, true, 1},
       typing,
       false,
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyboardUp(c.view, area, c.typing), c.keyboard) << c.state;
    EXPECT_EQ(PageShortenedByKeyboard(c.view, area, c.typing), c.shortened) << c.state;
  }
}

TEST(PagePlacement, TheDensityFillsATouchScreenAndWithAMouseIsTheOneAskedForWhereItFits) {
  struct Case {
    const char* state;
    TSize area;
    bool touch;
    int wanted;
    int expected;
  };
  const Case cases[] = {
      {"a desktop browser", {1024, 768}, false, 96, 96},
      {"a person's larger text", {1024, 768}, false, 177, 177},
      {"larger text in a small window", {500, 400}, false, 177, 119},
      {"a small window", {300, 250}, false, 96, 74},
      {"a phone, filled", {390, 844}, true, 96, 108},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageDensity(kDesigned, c.area, c.touch, c.wanted), c.expected) << c.state;
}
