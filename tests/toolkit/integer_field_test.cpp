// Integer fields: zero-filled formatting, whole-number commits and their
// bounds, the wheel on a digit, the unit and the spin option.
#include "field_test_support.h"
#include "toolkit/zell_integer_field.h"

namespace tapsmith::testing {
namespace {

class IntegerFieldTest : public FieldTest {
 protected:
  Zell_IntegerField* MakeField(int32_t minValue, int32_t maxValue) {
    auto* field = Make<Zell_IntegerField>(10, 10, 80, 18);
    field->SetLimits(minValue, maxValue);
    field->onChange.Set(Count, &changes_);
    return field;
  }
  int changes_ = 0;
};

TEST_F(IntegerFieldTest, FormatsZeroFilledAndBoundsEveryValue) {
  auto* field = MakeField(2, 10001);
  // The starting 0 is raised to the new minimum.
  EXPECT_EQ(field->Value(), 2) << "0 bounded by the new limits";
  field->SetValue(31);
  EXPECT_EQ(field->Text(), "31");
  field->SetDigits(4);
  EXPECT_EQ(field->Text(), "0031");
  field->SetValue(20000);
  EXPECT_EQ(field->Value(), 10001);
  field->SetLimits(100, 50);  // either order
  EXPECT_EQ(field->MinValue(), 50);
  // 10001 is brought into the new range of 50 to 100, giving 100.
  EXPECT_EQ(field->Value(), 100);
  EXPECT_EQ(changes_, 0) << "values set by the program call nothing back";
}

TEST_F(IntegerFieldTest, CommitReadsAWholeNumber) {
  struct Case {
    const char16_t* pasted;
    int32_t value;
  };
  // Commits round the fraction and read an exponent. They bring out-of-range values to a limit,
  // take the leading number of "7 taps", and give unreadable text the minimum.
  const Case cases[] = {{u"12.7", 13},       {u"12.4", 12},  {u"1e3", 1000},   {u"99999999999", 10001},
                        {u"-5", 2},          {u"abc", 2},    {u"7 taps", 7},   {u"-99999999999", 2}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto* field = MakeField(2, 10001);
    field->SetValue(31);
    field->Focus();
    FlushMessages();
    ASSERT_TRUE(SetClipboardText(cases[i].pasted));
    // Shift+Insert pastes the clipboard text into the field.
    KeyWith(kKeyShift, kKeyInsert);
    Key(kKeyEnter);
    EXPECT_EQ(field->Value(), cases[i].value) << "case " << i;
    // Each case builds and deletes its own field, so only one field exists at a time.
    delete field;
  }
}

TEST_F(IntegerFieldTest, TakesDigitsAndASignButNoPoint) {
  auto* field = MakeField(-180, 170);
  field->Focus();
  FlushMessages();
  // The point and the letter are refused, leaving "-15".
  Type("-1.5k");
  EXPECT_EQ(field->Text(), "-15");
  Key(kKeyEnter);
  EXPECT_EQ(field->Value(), -15);
  EXPECT_EQ(changes_, 1);
}

TEST_F(IntegerFieldTest, WheelStepsWholePlaces) {
  auto* field = MakeField(2, 10001);
  field->SetValue(31);
  FlushMessages();
  // The 2-pixel inset plus half the width of "3" puts the pointer on the tens digit of "31".
  int32_t tens = 2 + field->MeasureText("3") / 2;
  WheelAt(field, tens, 9, 1);
  EXPECT_EQ(field->Value(), 41);
  WheelAt(field, tens, 9, -1);
  WheelAt(field, tens, 9, -1);
  EXPECT_EQ(field->Value(), 21);
  // Each wheel step reports a change, unlike SetValue.
  EXPECT_EQ(changes_, 3);
}

TEST_F(IntegerFieldTest, SpinOptionAttachesASpinWithTheFieldsStep) {
  auto* field = MakeField(2, 10001);
  field->SetUnit("taps");
  field->SetValue(31);
  field->SetStep(2);
  // The spin is made after SetStep and SetLimits, so it takes both the step and the maximum.
  field->SetFieldOptions(kFieldIntegerSpin);
  ASSERT_NE(field->Spin(), nullptr);
  EXPECT_EQ(field->Spin()->Step(), 2);
  EXPECT_EQ(field->Spin()->MaxValue(), 10001);
  FlushMessages();
  Click(field->Spin()->IncrementButton(), 3, 3);
  // One increment of the step: 31 + 2 = 33.
  EXPECT_EQ(field->Value(), 33);
  EXPECT_EQ(field->Text(), "33");
  EXPECT_EQ(changes_, 1);
  field->ClearFieldOptions(kFieldIntegerSpin);
  EXPECT_EQ(field->Spin(), nullptr);
}

}  // namespace
}  // namespace tapsmith::testing
