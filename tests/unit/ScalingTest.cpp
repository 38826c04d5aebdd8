// The core's scaling of a layout given at 96 pixels per inch to the density
// of the screen that a window is on, seen through the fake backend.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FakeBackend.h"
#include "Unit1.h"
#include "classlib/core/Dialogs.h"
#include "classlib/core/Geometry.h"

using namespace classlib;

namespace {

TEST(ScaleToDensity, RoundsToTheNearestPixelHalvesAwayFromZero) {
  struct Case {
    int design, dpi, expected;
  };
  const Case cases[] = {
      {0, 144, 0},     {1, 120, 1},                       // 1.25
      {2, 120, 3},     {-2, 120, -3},                     // 2.5: away from zero, both signs alike
      {11, 144, 17},   {-11, 144, -17},                   // 16.5: a font height and its size alike
      {-13, 120, -16},                                    // 16.25
      {263, 144, 395},                                    // 394.5
      {345, 120, 431},                                    // 431.25
      {322, 120, 403},                                    // 402.5
      {345, 96, 345},  {345, 192, 690}, {-11, 168, -19},  // 19.25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.design) + " at " + std::to_string(c.dpi));
    EXPECT_EQ(ScaleToDensity(c.design, c.dpi), c.expected);
  }
  EXPECT_EQ(ScaleFromDensity(17, 144), 11) << "11.33";
  EXPECT_EQ(ScaleFromDensity(99, 144), 66) << "exactly";
}

// Every edge within half a pixel of its exact place, and rectangles that touch
// at 96 pixels per inch touch at every density.
TEST(ScaleToDensity, ScalesARectangleByItsEdges) {
  for (const int dpi : {96, 108, 120, 144, 168, 192, 240}) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    for (int left = 0; left < 12; ++left) {
      for (int width = 1; width < 12; ++width) {
        const TRect a = ScaleToDensity(TRect{left, 3, width, 5}, dpi);
        const TRect b = ScaleToDensity(TRect{left + width, 3, 7, 5}, dpi);
        EXPECT_EQ(a.left + a.width, b.left) << "no gap and no overlap at " << left << "+" << width;
        EXPECT_LE(std::abs(a.left * 96 - left * dpi), 48);
        EXPECT_LE(std::abs((a.left + a.width) * 96 - (left + width) * dpi), 48);
      }
    }
  }
  EXPECT_EQ(ScaleToDensity(TRect{263, 180, 345, 322}, 144), (TRect{395, 270, 517, 483}))
      << "the size may be a pixel off its own scaling (517.5), the edges never";
}

// A window that must lie wholly in an area (a page) takes the density that
// fits it: the largest one where it may grow, else the design's own unless
// the area is too small for it. The window's size at that density, scaled by
// its edges, never exceeds the area, and one density more would.
TEST(DensityToFit, TheLargestDensityWhoseWindowTheAreaHolds) {
  const TRect design{263, 180, 345, 322};
  // Its edges at 48 pixels per inch, -0.5 and 172.5, both round away from
  // zero: the window is 174 pixels wide, one more than its exact size.
  const TRect left_of_the_screen{-1, 0, 346, 100};
  struct Case {
    TRect design;
    TSize area;
    bool grow;
    int expected;
  };
  const Case cases[] = {
      {design, {1024, 625}, false, 96},  // a desktop page
      {design, {345, 322}, false, 96},
      {design, {345, 322}, true, 96},    // exactly the design
      {design, {1024, 625}, true, 186},  // a large touch screen: 625 / 322
      {design, {390, 844}, true, 108},
      {design, {844, 390}, true, 116},  // a phone, both ways
      {design, {320, 568}, true, 89},
      {design, {320, 568}, false, 89},  // too narrow
      {design, {600, 200}, false, 59},  // too low
      {design, {20, 20}, false, 24},
      {design, {0, 0}, true, 24},                   // never below a quarter
      {left_of_the_screen, {173, 1000}, true, 47},  // 48 fits its exact size, not its edges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.design.left) + ": " + std::to_string(c.area.width) + "x" +
                 std::to_string(c.area.height) + (c.grow ? " growing" : ""));
    const int density = DensityToFit(c.design, c.area, c.grow);
    EXPECT_EQ(density, c.expected);
    if (density == 24) continue;
    const TRect fitted = ScaleToDensity(c.design, density);
    EXPECT_LE(fitted.width, c.area.width);
    EXPECT_LE(fitted.height, c.area.height);
    if (!c.grow && density == kDesignPixelsPerInch) continue;
    const TRect larger = ScaleToDensity(c.design, density + 1);
    EXPECT_TRUE(larger.width > c.area.width || larger.height > c.area.height);
  }
}

TEST(KeptWithin, MovesUpAndLeftJustEnoughAndKeepsTheTopLeftInView) {
  const TRect area{0, 0, 500, 400};
  struct Case {
    TRect rect, expected;
  };
  const Case cases[] = {
      {{100, 50, 345, 322}, {100, 50, 345, 322}},   // already within: unmoved
      {{263, 180, 345, 322}, {155, 78, 345, 322}},  // just enough up and left
      {{-20, -5, 100, 100}, {0, 0, 100, 100}},      // back down and right
      {{263, 180, 600, 500}, {0, 0, 600, 500}},     // larger than the area
  };
  for (const Case& c : cases) EXPECT_EQ(KeptWithin(c.rect, area), c.expected);
  EXPECT_EQ(KeptWithin({263, 180, 345, 322}, {10, 20, 500, 400}), (TRect{165, 98, 345, 322}));
}

// The program's window on a fake screen of the density under test.
class ScaledWindowTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    Application->Initialize();
    fake::Backend().Reset();
    fake::Backend().pixels_per_inch = GetParam();
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Load();
    form_->Show();
  }
  void TearDown() override {
    form_.reset();
    fake::Backend().pixels_per_inch = kDesignPixelsPerInch;
  }

  int Scaled(int design) const { return ScaleToDensity(design, GetParam()); }
  // Width and height of text as the fake backend measures it at the density.
  TSize TextSize(int characters) const {
    return {characters * Scaled(fake::kCharWidth), Scaled(fake::kLineHeight)};
  }

  std::unique_ptr<TForm1> form_;
};

TEST_P(ScaledWindowTest, TheWindowAndEveryControlScaleByTheirEdges) {
  EXPECT_EQ(form_->PixelsPerInch(), GetParam());
  EXPECT_EQ(form_->OuterRect(), (TRect{Scaled(263), Scaled(180), Scaled(263 + 345) - Scaled(263),
                                       Scaled(180 + 322) - Scaled(180)}));
  EXPECT_EQ(form_->Memo1->ScreenBounds(),
            (TRect{Scaled(24), Scaled(56), Scaled(24 + 169) - Scaled(24),
                   Scaled(56 + 161) - Scaled(56)}));
  EXPECT_EQ(form_->Button2->ScreenBounds(), ScaleToDensity(TRect{221, 144, 89, 33}, GetParam()));
  EXPECT_EQ(form_->Memo1->BoundsRect(), (TRect{24, 56, 169, 161})) << "the layout's stay";
}

TEST_P(ScaledWindowTest, FontsScaleAndLabelsTakeTheirTextsSizeAtTheDensity) {
  EXPECT_EQ(form_->Label5->ScreenFontHeight(), Scaled(-11));
  EXPECT_EQ(form_->Label1->ScreenFontHeight(), Scaled(-13)) << "the 10 point link";
  const TRect label5 = form_->Label5->ScreenBounds();
  EXPECT_EQ(label5.left, Scaled(208));
  EXPECT_EQ(label5.top, Scaled(64));
  // "仅支持计算平面" and seven blanks: fourteen characters.
  EXPECT_EQ((TSize{label5.width, label5.height}), TextSize(14));
  EXPECT_EQ(form_->Label5->Width(), ScaleFromDensity(TextSize(14).width, GetParam()))
      << "the layout's width follows the measured one";
  // Label7, 35 characters, reaches lowest and furthest right.
  EXPECT_EQ(form_->ClientExtent(),
            (TSize{Scaled(117) + TextSize(35).width, Scaled(261) + TextSize(35).height}));
}

TEST_P(ScaledWindowTest, TheMessageBoxWrapsAtHalfTheScreenInItsOwnPixels) {
  fake::Backend().screen = {0, 0, 2880, 1800};
  ShowMessage("计算结果: 1125.0 平方米");
  fake::Backend().screen = {0, 0, 1024, 768};
  ASSERT_EQ(fake::Backend().record.message_boxes.size(), 1u);
  EXPECT_EQ(fake::Backend().record.message_boxes[0].wrap_width, 1440);
}

TEST_P(ScaledWindowTest, AWindowCentredOnTheScreenIsCentredAtItsScaledSize) {
  // A form of its own class, shown so that its window reports the density.
  class TCentred final : public TForm {
   public:
    explicit TCentred(std::string layout) : TForm(nullptr), layout_(std::move(layout)) {}
    const char* ClassName() const override { return "TCentred"; }
    std::string_view Layout() const override { return layout_; }

   private:
    std::string layout_;
  };
  TCentred form(
      "object F: TCentred\n  Width = 345\n  Height = 322\n"
      "  Position = poScreenCenter\nend\n");
  form.Load();
  form.Show();
  const TRect outer = form.OuterRect();
  EXPECT_EQ(outer.width, Scaled(345));
  EXPECT_EQ(outer.height, Scaled(322));
  EXPECT_EQ(outer, CentredIn(TRect{0, 0, 1024, 768}, {outer.width, outer.height}));
}

std::string DensityName(const testing::TestParamInfo<int>& density) {
  return std::to_string(density.param) + "dpi";
}

INSTANTIATE_TEST_SUITE_P(Densities, ScaledWindowTest, testing::Values(96, 120, 144, 192),
                         DensityName);

// A window that moves to a monitor of another density.
TEST(DensityChange, ShowsEveryControlAgainAndMeasuresLabelsAgain) {
  Application->Initialize();
  fake::Backend().Reset();
  TForm1 form(nullptr);
  form.Load();
  form.Show();
  EXPECT_EQ(form.Label5->ScreenBounds().width, 14 * fake::kCharWidth);
  EXPECT_EQ(form.OuterRect(), (TRect{263, 180, 345, 322}));

  fake::Backend().pixels_per_inch = 192;
  form.PixelsPerInchChanged();
  EXPECT_EQ(form.OuterRect(), (TRect{526, 360, 690, 644}));
  EXPECT_EQ(form.Memo1->ScreenBounds(), (TRect{48, 112, 338, 322}));
  EXPECT_EQ(form.Label5->ScreenBounds(), (TRect{416, 128, 14 * 12, 26})) << "measured again";
  EXPECT_EQ(form.Label5->ScreenFontHeight(), -22);
  EXPECT_EQ(form.Label5->Width(), 14 * fake::kCharWidth) << "the layout's width is the same";

  fake::Backend().pixels_per_inch = kDesignPixelsPerInch;
  form.PixelsPerInchChanged();
  EXPECT_EQ(form.Label5->ScreenBounds(), (TRect{208, 64, 14 * fake::kCharWidth, 13}))
      << "back where it was, with no rounding left over";
  EXPECT_EQ(form.OuterRect(), (TRect{263, 180, 345, 322}));
}

}  // namespace

// A person's larger text: the toolkit draws the text larger by itself (a
// browser's minimum font size or text-only zoom), and the form makes room for
// it as a layout with a TextHeight does when its font measures otherwise.
TEST(LargerText, TheWindowGrowsByTheMeasuredTextHeightAndTheFontsStayAsAsked) {
  struct Case {
    int density;
    double text_zoom;
    int measured_text_height;
    int window_density;
  };
  const Case cases[] = {
      {96, 1.0, 13, 96},
      {96, 1.02, 13, 96},        // within a pixel of the design's text: no change
      {96, 20.0 / 11, 24, 177},  // a minimum font size of 20 px, the font asked at 11
      {96, 1.5, 20, 148},
      {144, 1.5, 20, 222},
  };
  Application->Initialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.density << " dpi, text " << c.text_zoom);
    fake::Backend().Reset();
    fake::Backend().pixels_per_inch = c.density;
    fake::Backend().text_zoom = c.text_zoom;
    TForm1 form(nullptr);
    form.Load();
    form.Show();
    EXPECT_EQ(form.MeasuredTextHeight(c.text_zoom), c.measured_text_height);
    EXPECT_EQ(form.PixelsPerInch(), c.window_density);
    EXPECT_EQ(form.OuterRect(), ScaleToDensity(TRect{263, 180, 345, 322}, c.window_density));
    EXPECT_EQ(form.Button1->ScreenBounds(),
              ScaleToDensity(TRect{222, 86, 81, 33}, c.window_density));
    EXPECT_EQ(form.Label5->ScreenFontHeight(), ScaleToDensity(-11, c.density))
        << "the toolkit enlarges the text itself";
    EXPECT_EQ(form.Label1->ScreenFontHeight(), ScaleToDensity(-13, c.density));
  }
  fake::Backend().pixels_per_inch = kDesignPixelsPerInch;
  fake::Backend().text_zoom = 1;
}

// The message box's frame and button grow as the main window does. The
// application keeps its first form as the main one for good: so in a process
// of its own.
TEST(LargerTextDeathTest, TheMessageBoxGrowsAsTheMainWindowDoes) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        Application->Initialize();
        fake::Backend().Reset();
        fake::Backend().text_zoom = 20.0 / 11;
        TForm1* form = nullptr;
        Application->CreateForm(form);
        form->Show();
        ShowMessage("计算结果: 1125.0 平方米");
        const double scale = fake::Backend().record.message_boxes.at(0).scale;
        std::fprintf(stderr, "box scale %.4f\n", scale);
        std::exit(scale == 177.0 / 96 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "box scale 1.8438");
}
