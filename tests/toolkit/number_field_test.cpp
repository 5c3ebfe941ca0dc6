// Number fields: formatting with prefixes and resolutions, typing with
// prefixes, commits and their bounds, Esc, the empty look of values out of
// range, the wheel on a digit and the attached spin.
#include <cmath>

#include "field_test_support.h"
#include "toolkit/zell_number_field.h"

namespace tapsmith::testing {
namespace {

// Used as the left offset that MiddleOf passes to BoundaryX.
constexpr int32_t kTextLeft = 2;  // inside the frame, one pixel in

class NumberFieldTest : public FieldTest {
 protected:
  // Each field is 150 x 18 at 10, 10 in top_; both callbacks count into the fixture, so with two
  // fields changes_ adds up the commits of both.
  Zell_NumberField* MakeField(std::string_view unit, double minValue, double maxValue, int32_t resolution = 0) {
    auto* field = Make<Zell_NumberField>(10, 10, 150, 18);
    field->SetUnit(unit);
    field->SetLimits(minValue, maxValue);
    field->SetResolution(resolution);
    field->onChange.Set(Count, &changes_);
    field->onEnter.Set(Count, &enters_);
    return field;
  }
  // Focused, everything selected, as after a click.
  static void FocusField(Zell_NumberField* field) {
    field->Focus();
    FlushMessages();
  }
  // Pixels of the number's area (left of x) that the text coloured.
  int TextPixels(Zell_Window* field, int32_t right) {
    FlushMessages();
    int count = 0;
    // Starts 2 pixels in on each side and offsets by the field's x and y, since the pixels are
    // read from top_'s image.
    for (int32_t y = 2; y < field->height - 2; ++y) {
      for (int32_t x = 2; x < right; ++x) count += ColourAt(top_, field->x + x, field->y + y) != 0 ? 1 : 0;
    }
    return count;
  }
  // The middle of character `index` of the number as drawn.
  static int32_t MiddleOf(Zell_Window* field, std::string_view text, uint32_t index) {
    // For index 2 of "4.700" this is halfway between the left edges of the 7 and of the following
    // 0.
    return (BoundaryX(field, text, index, kTextLeft) + BoundaryX(field, text, index + 1, kTextLeft)) / 2;
  }

  int changes_ = 0;
  int enters_ = 0;
};

// One row: unit, resolution, options, the value set, and the text and prefix expected.
struct FormatCase {
  const char* unit;
  int32_t resolution;
  uint32_t options;
  double value;
  const char* text;
  char prefix;
};

TEST_F(NumberFieldTest, FormatsWithTheSiPrefixAndResolution) {
  // Decimals shown are the prefix's power of ten minus the resolution: 4700 in k at resolution 2
  // gives 3 - 2 = 1, "4.7", at -1 gives 4, "4.7000". With "Hz" a prefix holds while the scaled
  // number is 3000 or less, so 3000 stays plain and 3e6 stays 3000 k.
  const FormatCase cases[] = {
      {"Hz", 0, 0, 3000, "3000", ' '},
      {"Hz", 0, 0, 3001, "3.001", 'k'},
      {"Hz", 0, 0, 3e6, "3000.000", 'k'},
      {"Hz", 0, 0, 3.5e6, "3.500000", 'M'},
      {"Hz", 0, 0, 2500, "2500", ' '},
      {"Hz", 0, 0, 4700, "4.700", 'k'},
      {"Hz", 2, 0, 4700, "4.7", 'k'},
      {"Hz", -1, 0, 4700, "4.7000", 'k'},
      {"Hz", 0, 0, -4700, "-4.700", 'k'},
      {"Hz", 0, 0, 2e12, "2000.000000000", 'G'},
      {"Hz", 0, 0, 5e12, "5.000000000000", 'T'},
      {"Hz", -1, kFieldNoPrefix, 4700, "4700.0", ' '},
      {"", -2, 0, 0.01, "0.01", ' '},
      {"", -2, 0, 5000, "5000.00", ' '},
      {"dB", -2, kFieldNoPrefix, -40, "-40.00", ' '},
      // The exponential format is the formatter's "%0*.lg": no decimals.
      {"", 0, kFieldExponential, 12.6, "13", ' '},
  };
  for (const FormatCase& c : cases) {
    // Limits wide enough that no case is clamped.
    auto* field = MakeField(c.unit, -1e15, 1e15, c.resolution);
    field->SetFieldOptions(c.options);
    field->SetValue(c.value);
    EXPECT_EQ(field->Text(), c.text) << c.value << c.unit << " at " << c.resolution;
    EXPECT_EQ(field->Prefix(), c.prefix) << c.value;
    delete field;
  }
  auto* padded = MakeField("", -1e15, 1e15, -1);
  // Three integer digits padded with zeros, and one decimal from resolution -1.
  padded->SetIntDigits(3);
  padded->SetValue(7.25);
  EXPECT_EQ(padded->Text(), "007.3");
}

TEST_F(NumberFieldTest, TypedPrefixScalesTheCommittedNumber) {
  auto* field = MakeField("Hz", 0, 5e8);
  FocusField(field);
  // The letter sets the prefix instead of going into the text.
  Type("4.7k");
  EXPECT_EQ(field->Text(), "4.7") << "the typed number stays as it is";
  EXPECT_EQ(field->Prefix(), 'k');
  Key(kKeyEnter);
  // The committed value is the typed number times the prefix's scale: 4.7 x 1000.
  EXPECT_EQ(field->Value(), 4700);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(enters_, 1);
  // After the commit the text is formatted again, with three decimals in k at resolution 0.
  EXPECT_EQ(field->Text(), "4.700");
  EXPECT_EQ(top_->FocusChild(), top_) << "Enter gives the focus to the parent";
  // The unit's first letter goes back to plain hertz; M means mega.
  FocusField(field);
  Type("250kh");
  Key(kKeyEnter);
  EXPECT_EQ(field->Value(), 250);
  FocusField(field);
  Type("1.5m");
  Key(kKeyEnter);
  EXPECT_EQ(field->Value(), 1.5e6);
  // One change for each commit: 4700, 250 and 1.5e6.
  EXPECT_EQ(changes_, 3);
}

TEST_F(NumberFieldTest, NoPrefixFieldTakesNoPrefixLetters) {
  auto* field = MakeField("dB", -40, 80, -2);
  field->SetFieldOptions(kFieldNoPrefix);
  FocusField(field);
  Type("5k");
  EXPECT_EQ(field->Prefix(), ' ');
  Key(kKeyEnter);
  EXPECT_EQ(field->Value(), 5);
}

TEST_F(NumberFieldTest, MinusOnlyAtTheStartOfAFieldThatAllowsNegatives) {
  auto* positive = MakeField("", 0, 100);
  FocusField(positive);
  // The minus is refused because the minimum is 0, so only "5" is entered.
  Type("-5");
  EXPECT_EQ(positive->Text(), "5");
  auto* negative = MakeField("", -10, 10);
  FocusField(negative);
  Type("5");
  Type("-");
  EXPECT_EQ(negative->Text(), "5") << "not after a digit";
  Key(kKeyHome);
  Type("-");
  EXPECT_EQ(negative->Text(), "-5");
  Key(kKeyHome);
  Type("-");
  EXPECT_EQ(negative->Text(), "-5") << "one sign";
  // Selects from the start to the end, so the typed minus replaces the whole "-5".
  KeyWith(kKeyShift, kKeyEnd);
  Type("-");
  EXPECT_EQ(negative->Text(), "-") << "replacing a selection from the start";
  // Backspace removes the lone minus; a minus typed into the empty text is accepted.
  Key(kKeyBackspace);
  Type("-");
  EXPECT_EQ(negative->Text(), "-") << "into the empty text";
}

TEST_F(NumberFieldTest, OneDecimalPointOutsideTheSelection) {
  auto* field = MakeField("", 0, 100, -2);
  FocusField(field);  // "0.00" all selected
  // The first '.' replaces the selected "0.00"; the second is refused because a point already
  // stands outside the selection.
  Type(".5.1");
  EXPECT_EQ(field->Text(), ".51");
  auto* whole = MakeField("", 0, 100);
  // Without the decimal-point option the point is dropped and "1.5" reads as 15.
  whole->ClearFieldOptions(kFieldDecimalPoint);
  FocusField(whole);
  Type("1.5");
  EXPECT_EQ(whole->Text(), "15");
}

TEST_F(NumberFieldTest, CommitBoundsWhatItReads) {
  struct Case {
    const char16_t* pasted;
    double minValue;
    double value;
  };
  // The maximum is always 100: text after the number is ignored, a comma is a decimal point,
  // unreadable text reads 0 and is raised to the minimum, and 1e999 is bounded at 100.
  const Case cases[] = {{u"5000", 0, 100},  {u"abc", 0, 0},     {u"abc", 4, 4},   {u"12abc", 0, 12},
                        {u"1e1x", 0, 10},   {u"2,5", 0, 2.5},   {u"", 0, 0},      {u"-30", -10, -10},
                        {u" 7\n", 0, 7},    {u"1e999", 0, 100}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    auto* field = MakeField("", c.minValue, 100, -1);
    // Starting from 50, every expected value differs from the start, so each commit must change
    // it.
    field->SetValue(50);
    FocusField(field);
    ASSERT_TRUE(SetClipboardText(c.pasted));
    // Shift+Insert pastes over the text that focusing selected.
    KeyWith(kKeyShift, kKeyInsert);
    top_->Focus();  // leaving commits
    FlushMessages();
    EXPECT_EQ(field->Value(), c.value) << "case " << i;
    delete field;
  }
}

TEST_F(NumberFieldTest, EscRestoresTheFormattedOldValue) {
  auto* field = MakeField("Hz", 0, 5e8);
  field->SetValue(4700);
  FocusField(field);
  Type("123");
  Key(kKeyEscape);
  // The old value's formatted text comes back and nothing is committed.
  EXPECT_EQ(field->Text(), "4.700");
  EXPECT_EQ(field->Value(), 4700);
  EXPECT_EQ(changes_, 0);
  EXPECT_FALSE(field->HasFocus());
}

TEST_F(NumberFieldTest, TabCommitsAndMovesToTheNextField) {
  auto* first = MakeField("", 0, 100);
  auto* second = MakeField("", 0, 100);
  first->tabIndex = 1;
  second->tabIndex = 2;
  FocusField(first);
  Type("42");
  Key(kKeyTab);
  EXPECT_TRUE(second->HasFocus());
  EXPECT_EQ(first->Value(), 42);
  EXPECT_EQ(changes_, 1);
}

TEST_F(NumberFieldTest, FocusWithoutTypingKeepsTheValueShownRounded) {
  auto* field = MakeField("", 0, 100);
  field->SetValue(12.4);
  // Resolution 0 shows 12.4 rounded to 12.
  EXPECT_EQ(field->Text(), "12");
  FocusField(field);
  top_->Focus();
  FlushMessages();
  // Focusing and leaving without typing must not commit the shown 12.
  EXPECT_EQ(field->Value(), 12.4);
  EXPECT_EQ(changes_, 0);
}

TEST_F(NumberFieldTest, SetValueLeavesTextTheUserIsTyping) {
  auto* field = MakeField("", 0, 100);
  FocusField(field);
  field->SetValue(7);
  EXPECT_EQ(field->Text(), "7") << "nothing typed yet: the text follows";
  Type("55");
  field->SetValue(9);
  // The typed "55" stays while Value takes the set 9; Enter then commits the text.
  EXPECT_EQ(field->Text(), "55");
  EXPECT_EQ(field->Value(), 9);
  Key(kKeyEnter);
  EXPECT_EQ(field->Value(), 55);
}

TEST_F(NumberFieldTest, ValueOutOfRangeShowsAnEmptyFieldUntilFocused) {
  auto* field = MakeField("", 0, 100);
  // Without clamping, 500 is kept above the maximum of 100.
  field->SetFieldOptions(kFieldNoClamp);
  field->SetValue(500);
  EXPECT_EQ(field->Value(), 500);
  // A value out of range draws nothing; 140 marks the right end of the counted area.
  EXPECT_EQ(TextPixels(field, 140), 0);
  FocusField(field);
  // Focused, the number is drawn again so it can be edited.
  EXPECT_GT(TextPixels(field, 140), 0);
  top_->Focus();
  EXPECT_EQ(TextPixels(field, 140), 0);
  // Even with kFieldNoClamp, infinity is replaced by the maximum.
  field->SetValue(HUGE_VAL);
  EXPECT_EQ(field->Value(), 100) << "never infinite";
  field->SetValue(NAN);
  EXPECT_EQ(field->Value(), 100) << "NaN is not a value";
}

TEST_F(NumberFieldTest, WheelStepsTheDigitUnderThePointer) {
  auto* field = MakeField("Hz", 0, 5e8);
  field->SetValue(4700);
  FlushMessages();
  // Index 2 of "4.700" is the 7, worth 100 at the k prefix, so one notch adds 100.
  WheelAt(field, MiddleOf(field, "4.700", 2), 9, 1);  // the 7: hundreds
  EXPECT_EQ(field->Value(), 4800);
  EXPECT_EQ(changes_, 1);
  // Two notches down on the thousands: 4800 - 2000 = 2800, which at 3000 or less loses the prefix.
  WheelAt(field, MiddleOf(field, "4.800", 0), 9, -2);  // the 4: thousands
  EXPECT_EQ(field->Value(), 2800);
  EXPECT_EQ(field->Text(), "2800");
  // 140 lies right of the drawn number, which steps its last digit, the units.
  WheelAt(field, 140, 9, 1);  // right of the number: its last digit
  EXPECT_EQ(field->Value(), 2801);
  WheelAt(field, MiddleOf(field, "2801", 0), 9, -1);
  // 1801 - 5000 would be negative; the value stops at the minimum, 0.
  WheelAt(field, MiddleOf(field, "1801", 0), 9, -5);  // bounded at 0
  EXPECT_EQ(field->Value(), 0);
  EXPECT_EQ(changes_, 5);
  // Half notches add up.
  field->OnMouse(MouseKind::kWheel, 0, 140, 9, 60);
  EXPECT_EQ(field->Value(), 0);
  field->OnMouse(MouseKind::kWheel, 0, 140, 9, 60);
  EXPECT_EQ(field->Value(), 1);
}

TEST_F(NumberFieldTest, WheelOnAFocusedFieldCommitsTheTypedTextFirst) {
  auto* field = MakeField("", 0, 100);
  FocusField(field);
  Type("12");
  // The typed 12 is committed first, one change; one notch on the tens digit then makes 22, a
  // second change.
  WheelAt(field, MiddleOf(field, "12", 0), 9, 1);
  EXPECT_EQ(field->Value(), 22);
  EXPECT_EQ(changes_, 2);
  EXPECT_FALSE(field->HasFocus());
}

TEST_F(NumberFieldTest, AttachedSpinSitsRightOfTheFrameAndSteps) {
  auto* field = MakeField("dB/oct", -10, 10, -1);
  field->SetStep(0.1);
  field->SetFieldOptions(kFieldSpin);
  // kFieldSpin creates the spin; without it Spin() is null, as the end of the test checks.
  Zell_Spin* spin = field->Spin();
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->width, 11) << "two thirds of 18, made odd";
  EXPECT_EQ(spin->x, 150 - 11);
  EXPECT_EQ(spin->height, 18);
  EXPECT_TRUE(spin->HasOption(kSpinStrip));
  FlushMessages();
  // The field's frame ends left of the spin.
  EXPECT_NE(ColourAt(top_, 10 + 150 - 12, 10 + 9), 0u);
  Zell_GlyphButton* up = spin->IncrementButton();
  Click(up, 3, 3);
  // Step 0.1 from 0, shown with one decimal at resolution -1.
  EXPECT_DOUBLE_EQ(field->Value(), 0.1);
  EXPECT_EQ(field->Text(), "0.1");
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(top_->FocusChild(), top_) << "the arrow leaves the focus with the parent";
  Click(spin->DecrementButton(), 3, 3);
  Click(spin->DecrementButton(), 3, 3);
  // Near, because adding and removing 0.1 need not land exactly on -0.1.
  EXPECT_NEAR(field->Value(), -0.1, 1e-12);
  // Typed values reach the spin; limits and step follow the field.
  field->SetLimits(-1, 1);
  EXPECT_EQ(spin->MinValue(), -1);
  field->SetValue(0.95);
  // 0.95 + 0.1 passes the new maximum and stops at 1.
  Click(up, 3, 3);
  EXPECT_EQ(field->Value(), 1);
  // Taking the field's focusability away disables the spin too.
  field->ClearFieldOptions(Zell_Window::Focusable);
  EXPECT_FALSE(spin->IsEnabled());
  field->ClearFieldOptions(kFieldSpin);
  EXPECT_EQ(field->Spin(), nullptr);
}

TEST_F(NumberFieldTest, SpinStripDragAndWheel) {
  auto* field = MakeField("", 0, 100);
  field->SetFieldOptions(kFieldSpin);
  Zell_Spin* spin = field->Spin();
  PlatformRect strip = spin->StripRect();
  ASSERT_FALSE(strip.Empty());
  // The drag starts on the strip's top row; the value follows the pixels moved from there.
  MoveTo(spin, 5, strip.top);
  HeadlessPressButton(PointerButton::kLeft);
  FlushMessages();
  MoveTo(spin, 5, strip.top - 3);  // up: more
  // Five pixels up: 5.
  MoveTo(spin, 5, strip.top - 5);
  EXPECT_EQ(field->Value(), 5);
  // Back to four pixels up: 4, the value kept on release.
  MoveTo(spin, 5, strip.top - 4);
  HeadlessReleaseButton(PointerButton::kLeft);
  FlushMessages();
  EXPECT_EQ(field->Value(), 4);
  EXPECT_FALSE(spin->HasState(kSpinDragging));
  // The wheel over an arrow steps the spin too.
  WheelAt(spin->IncrementButton(), 3, 3, 2);
  EXPECT_EQ(field->Value(), 6);
}

TEST_F(NumberFieldTest, HeldSpinArrowRepeatsUntilReleased) {
  auto* field = MakeField("", 0, 100);
  field->SetFieldOptions(kFieldSpin);
  Zell_GlyphButton* up = field->Spin()->IncrementButton();
  MoveTo(up, 3, 3);
  HeadlessPressButton(PointerButton::kLeft);
  FlushMessages();
  // The press itself steps once.
  EXPECT_EQ(field->Value(), 1) << "at the press";
  // The test clock lets two repeat waits pass, giving two more steps, to 3.
  clock_.Allow(2);
  EXPECT_TRUE(EventuallyTrue([&] {
    FlushMessages();
    return field->Value() == 3;
  }));
  HeadlessReleaseButton(PointerButton::kLeft);
  FlushMessages();
  EXPECT_FALSE(RepeatRunning());
  std::vector<uint32_t> waits = clock_.Waits();
  ASSERT_GE(waits.size(), 2u);
  // The first repeat waits 500 before stepping, later ones 100.
  EXPECT_EQ(waits[0], 500u);
  EXPECT_EQ(waits[1], 100u);
  EXPECT_EQ(changes_, 3);
}

}  // namespace
}  // namespace tapsmith::testing
