// What the person does reaches a handler through the core's one queue: in
// order, one handler at a time, with what each input carries.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeBackend.h"
#include "classlib/core/Forms.h"

using namespace classlib;

namespace {

using Kind = ControlInput::Kind;

// A control whose input carries an item, as a list would: it takes the item
// and then runs its OnClick.
class TPicker final : public TControl {
 public:
  using TControl::TControl;
  const char* ClassName() const override { return "TPicker"; }
  const TNotifyEvent* TakeInput(const ControlInput& input) override {
    if (input.kind != Kind::Click) return nullptr;
    item = input.data;
    return &OnClick();
  }
  int item = -1;
};

class TOwner final : public TComponent {
 public:
  TOwner() : TComponent(nullptr) {}
  const char* ClassName() const override { return "TOwner"; }
};

class InputQueueTest : public testing::Test {
 protected:
  void SetUp() override {
    owner_ = std::make_unique<TOwner>();
    first_ = new TPicker(owner_.get());
    second_ = new TPicker(owner_.get());
  }

  std::unique_ptr<TOwner> owner_;
  TPicker* first_ = nullptr;
  TPicker* second_ = nullptr;
  std::vector<std::string> ran_;
};

TEST_F(InputQueueTest, InputDuringAHandlerRunsAfterItInOrderWithItsOwnData) {
  first_->SetOnClick([&](TObject*) {
    ran_.push_back("first " + std::to_string(first_->item) + " begins");
    // Picked twice while the handler still runs (or pauses): neither pick is
    // lost, and each is read as it was made.
    TApplication::ReportInput(*second_, {Kind::Click, 4});
    TApplication::ReportInput(*second_, {Kind::Click, 7});
    ran_.push_back("first ends");
  });
  second_->SetOnClick([&](TObject* sender) {
    ran_.push_back("second " + std::to_string(static_cast<TPicker*>(sender)->item));
  });
  TApplication::ReportInput(*first_, {Kind::Click, 1});
  EXPECT_EQ(ran_,
            (std::vector<std::string>{"first 1 begins", "first ends", "second 4", "second 7"}));
  // The queue is free again afterwards.
  TApplication::ReportInput(*second_, {Kind::Click, 9});
  EXPECT_EQ(ran_.back(), "second 9");
}

TEST_F(InputQueueTest, TheControlDecidesWhatItsInputMeans) {
  int clicks = 0;
  first_->SetOnClick([&](TObject*) { ++clicks; });
  TApplication::ReportInput(*first_, {Kind::Close});
  EXPECT_EQ(clicks, 0) << "a control that is no form is not closed";
  TApplication::ReportInput(*first_, {Kind::Click});
  EXPECT_EQ(clicks, 1);
  TApplication::ReportInput(*second_, {Kind::Click});  // no handler: nothing runs
}

TEST_F(InputQueueTest, InputOfAControlThatGoesMeanwhileIsForgotten) {
  first_->SetOnClick([&](TObject*) {
    TApplication::ReportInput(*second_, {Kind::Click, 2});
    delete second_;
  });
  second_->SetOnClick([&](TObject*) { ran_.push_back("second"); });
  TApplication::ReportInput(*first_, {Kind::Click});
  EXPECT_TRUE(ran_.empty());
}

TEST_F(InputQueueTest, AHandlerThatThrowsLeavesTheQueueRunning) {
  first_->SetOnClick([](TObject*) { throw std::runtime_error("out"); });
  second_->SetOnClick([&](TObject*) { ran_.push_back("second"); });
  EXPECT_THROW(TApplication::ReportInput(*first_, {Kind::Click}), std::runtime_error);
  TApplication::ReportInput(*second_, {Kind::Click});
  EXPECT_EQ(ran_, std::vector<std::string>{"second"});
}

}  // namespace
