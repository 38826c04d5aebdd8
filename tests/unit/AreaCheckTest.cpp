#include <gtest/gtest.h>

#include "Unit1.h"

namespace {

const std::string kSample =
    "11429.3266，3703.6402\r\n11429.1902，3703.3349\r\n11429.3166，3703.6503\r\n"
    "11429.1229，3703.3325\r\n11429.3166，3703.6404\r\n11429.1905，3703.3327\r\n"
    "11429.3266，3703.6408\r\n11429.1925，3703.3328\r\n11429.4264，3703.6405\r\n"
    "11429.1921，3703.3322\r\n11429.3224，3703.6401\r\n";

TEST(AreaCheck, TheStartingListGivesTheArea) {
  EXPECT_STREQ(AreaCheckMessage(kSample, kSample), "计算结果: 1125.0 平方米");
}

TEST(AreaCheck, AnyOtherListIsRefused) {
  std::string ascii_comma = kSample;
  ascii_comma.replace(ascii_comma.find("，"), std::string("，").size(), ",");
  const std::string changed[] = {
      "",
      kSample + " ",
      kSample + "\r\n",
      kSample.substr(0, kSample.size() - 2),         // the last line break deleted
      kSample.substr(0, kSample.size() - 2) + "\n",  // LF in place of CR LF
      " " + kSample,
      ascii_comma,
      "11429.3266，3703.6402\r\n11429.1902，3703.3349\r\n11429.3166，3703.6503\r\n",  // a triangle
      // More after a NUL, which a comparison of C strings would not see.
      kSample + std::string(1, '\0') + "11429.3266，3703.6402\r\n",
  };
  for (const std::string& text : changed)
    EXPECT_STREQ(AreaCheckMessage(text, kSample), "请输入正确的能构成闭合形状的gps数据")
        << '"' << text << '"';
}

TEST(HomePage, TheLinksShowTheSiteWithoutAndOpenItWithATrailingSlash) {
  EXPECT_EQ(DisplayAddress(), "www.vk.example/GPS");
  EXPECT_EQ(LinkAddress(), "www.vk.example/GPS/");
}

}  // namespace
