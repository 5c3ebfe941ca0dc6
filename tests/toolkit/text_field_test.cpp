// Text fields: typing, caret and selection keys, the clipboard keys (the
// classic ones and Ctrl+C/X/V/A), cleaning of pasted text, PRIMARY, the
// mouse, horizontal scrolling, the caret blink and the paint.
#include "field_test_support.h"
#include "toolkit/repeat_timer.h"

namespace tapsmith::testing {
namespace {

// Text starts 1 pixel inside the 1-pixel frame.
constexpr int32_t kTextLeft = 2;

// Fixture for the field tests. Typing() builds the same 200x18 field at (10,10) that accepts
// typing, focuses it and types into it. SetClipboard's ASSERT_TRUE ends only this helper on
// failure, but gtest still records a fatal failure for the test.
class TextFieldTest : public FieldTest {
 protected:
  // A focused field that takes typed text, holding `text` with the caret at its end.
  Zell_TextField* Typing(std::string_view text, uint32_t maxLength = 0) {
    auto* field = Make<Zell_TextField>(10, 10, 200, 18);
    field->SetFieldOptions(kFieldTypesText);
    field->SetMaxLength(maxLength);
    field->Focus();
    // Flushing after Focus lets the focus change be served before Type sends its keys.
    FlushMessages();
    // With the default maxLength of 0, long text is kept whole, as the scrolling test below relies
    // on.
    Type(text);
    return field;
  }
  static void SetClipboard(std::u16string_view text) { ASSERT_TRUE(SetClipboardText(text)); }
};

// A field without kFieldTypesText ignores typed keys even while it has the focus.
TEST_F(TextFieldTest, PlainFieldTakesNoTypedCharactersTypingFieldTakesPrintableOnes) {
  auto* plain = Make<Zell_TextField>(10, 10, 200, 18);
  plain->SetText("fixed");
  plain->Focus();
  FlushMessages();
  Type("abc");
  EXPECT_EQ(plain->Text(), "fixed");

  auto* typing = Typing("a\x01" "b\x7f" "c\xc2\x85" "d\xce\xb1\t");  // controls are not text; TAB moves on
  // 0x01, 0x7F and U+0085 (bytes C2 85) are dropped. U+03B1 (bytes CE B1) is kept, so the text is
  // 5 characters in 6 bytes.
  EXPECT_EQ(typing->Text(), "abcd\xce\xb1");
  EXPECT_EQ(typing->Caret(), 5u) << "positions count characters, not bytes";
}

// Trace: after "hello" the caret is at 5, and two Lefts bring it to 3. Shift+Left then anchors at
// 3 and moves the caret to 2, giving the selection [2,3].
TEST_F(TextFieldTest, CaretAndSelectionKeys) {
  auto* field = Typing("hello");
  Key(kKeyLeft);
  Key(kKeyLeft);
  EXPECT_EQ(field->Caret(), 3u);
  KeyWith(kKeyShift, kKeyLeft);
  EXPECT_EQ(field->SelectionStart(), 2u);
  EXPECT_EQ(field->SelectionEnd(), 3u);
  EXPECT_EQ(field->Caret(), 2u);
  KeyWith(kKeyShift, kKeyEnd);  // the anchor stays at 3
  EXPECT_EQ(field->SelectionStart(), 3u);
  EXPECT_EQ(field->SelectionEnd(), 5u);
  Key(kKeyLeft);  // moves, then collapses at the caret
  EXPECT_FALSE(field->HasSelection());
  EXPECT_EQ(field->Caret(), 4u);
  // From the caret at 4, Shift+Home anchors at 4 and selects [0,4] ("hell"), so typing "J" leaves
  // "Jo".
  KeyWith(kKeyShift, kKeyHome);
  EXPECT_EQ(field->SelectionStart(), 0u);
  EXPECT_EQ(field->SelectionEnd(), 4u);
  Type("J");  // replaces the selection
  EXPECT_EQ(field->Text(), "Jo");
  Key(kKeyHome);
  // Delete at the start removes the 'J'.
  Key(kKeyDelete);
  EXPECT_EQ(field->Text(), "o");
  Key(kKeyBackspace);  // nothing before the caret
  EXPECT_EQ(field->Text(), "o");
  Key(kKeyEnd);
  Key(kKeyBackspace);
  EXPECT_EQ(field->Text(), "");
  // On empty text, Right cannot move the caret past 0.
  Key(kKeyRight);
  EXPECT_EQ(field->Caret(), 0u);
}

TEST_F(TextFieldTest, TypingBeyondMaxLengthIsRefusedAndSetTextIsCut) {
  // With a limit of 4, the keystrokes for 'e' and 'f' are refused. SetText below cuts five
  // two-byte characters to four (8 bytes), and lowering the limit to 2 also cuts the existing
  // text.
  auto* field = Typing("abcdef", 4);
  EXPECT_EQ(field->Text(), "abcd");
  field->SetText("\xce\xb1\xce\xb2\xce\xb3\xce\xb4\xce\xb5");
  EXPECT_EQ(field->Text(), "\xce\xb1\xce\xb2\xce\xb3\xce\xb4") << "cut between characters";
  field->SetMaxLength(2);
  EXPECT_EQ(field->Text(), "\xce\xb1\xce\xb2");
}

TEST_F(TextFieldTest, EditsCallOnChange) {
  int changes = 0;
  auto* field = Typing("ab");
  field->onChange.Set(Count, &changes);
  Type("c");
  Key(kKeyBackspace);
  // Only the typed 'c' and the Backspace edit the text, so the count is 2.
  Key(kKeyLeft);  // no edit
  EXPECT_EQ(changes, 2);
}

// One row per key scheme. The name becomes the test's suffix through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct ClipboardKeys {
  const char* name;
  uint32_t copyModifier, copyKey;
  uint32_t cutModifier, cutKey;
  uint32_t pasteModifier, pasteKey;
};

class TextFieldClipboardKeys : public TextFieldTest, public ::testing::WithParamInterface<ClipboardKeys> {};

TEST_P(TextFieldClipboardKeys, CopyCutAndPaste) {
  const ClipboardKeys& keys = GetParam();
  // Trace: the caret ends at 7, and three Shift+Lefts select [4,7], which is "two".
  auto* field = Typing("one two");
  KeyWith(kKeyShift, kKeyLeft);
  KeyWith(kKeyShift, kKeyLeft);
  KeyWith(kKeyShift, kKeyLeft);
  KeyWith(keys.copyModifier, keys.copyKey);
  EXPECT_EQ(ClipboardText(), u"two");
  EXPECT_EQ(field->Text(), "one two");
  KeyWith(keys.cutModifier, keys.cutKey);
  EXPECT_EQ(ClipboardText(), u"two") << "exactly the deleted characters";
  EXPECT_EQ(field->Text(), "one ");
  // Pasting at Home inserts "two" before "one " and leaves the caret just after it, at 3.
  Key(kKeyHome);
  KeyWith(keys.pasteModifier, keys.pasteKey);
  EXPECT_EQ(field->Text(), "twoone ");
  EXPECT_EQ(field->Caret(), 3u);
}

// The Desktop row builds Ctrl+C, X and V as offsets from kKeyA (for example kKeyA + 2 for C),
// which relies on the letter keys having consecutive codes.
INSTANTIATE_TEST_SUITE_P(Keys, TextFieldClipboardKeys,
                         ::testing::Values(ClipboardKeys{"Classic", kKeyControl, kKeyInsert, kKeyShift, kKeyDelete,
                                                         kKeyShift, kKeyInsert},
                                           ClipboardKeys{"Desktop", kKeyControl, kKeyA + ('C' - 'A'), kKeyControl,
                                                         kKeyA + ('X' - 'A'), kKeyControl, kKeyA + ('V' - 'A')}),
                         [](const ::testing::TestParamInfo<ClipboardKeys>& info) { return info.param.name; });

TEST_F(TextFieldTest, PastedLineBreaksAndControlsAreRemovedAndTheTextCut) {
  auto* field = Typing("<>", 12);
  Key(kKeyLeft);
  SetClipboard(u"line 1\r\nline\t2\u2028!");
  KeyWith(kKeyShift, kKeyInsert);
  EXPECT_EQ(field->Text(), "<line 1line>") << "one line, cut to the room left";
  EXPECT_EQ(field->Caret(), 11u);
}

TEST_F(TextFieldTest, ClipboardFailuresLeaveTheFieldAlone) {
  auto* field = Typing("keep me");
  // The selection [0,7] must survive the failed paste, which SelectionEnd checks.
  KeyWith(kKeyShift, kKeyHome);
  HeadlessSetClipboardForeign();
  KeyWith(kKeyShift, kKeyInsert);  // holds no text
  EXPECT_EQ(field->Text(), "keep me");
  EXPECT_EQ(field->SelectionEnd(), 7u);
  // With the clipboard unavailable, neither paste nor cut changes the text, and CopySelection
  // reports false.
  HeadlessSetClipboardUnavailable(true);
  KeyWith(kKeyShift, kKeyInsert);
  KeyWith(kKeyShift, kKeyDelete);  // a cut that cannot reach the clipboard deletes nothing
  EXPECT_EQ(field->Text(), "keep me");
  EXPECT_FALSE(field->CopySelection());
  HeadlessSetClipboardUnavailable(false);
  Key(kKeyEnd);
  EXPECT_FALSE(field->CopySelection()) << "nothing selected";
}

TEST_F(TextFieldTest, CtrlASelectsAllAndOffersPrimary) {
  // "select αll" is 10 characters in 11 bytes, so the whole selection ends at 10. PRIMARY holds
  // the same text as UTF-16.
  auto* field = Typing("select \xce\xb1ll");
  KeyWith(kKeyControl, kKeyA);
  EXPECT_EQ(field->SelectionStart(), 0u);
  EXPECT_EQ(field->SelectionEnd(), 10u);
  ZoneVector<char16_t> primary;
  ASSERT_EQ(GetPrimarySelectionText(primary), ClipboardResult::kOk);
  EXPECT_EQ(std::u16string(primary.begin(), primary.end()), u"select \u03b1ll");
}

TEST_F(TextFieldTest, ClickPlacesTheCaretAtTheNearestBoundary) {
  auto* field = Make<Zell_TextField>(10, 10, 200, 18);
  field->SetText("WiW");
  // Clearing select-all-on-focus lets the first click place the caret. Each later click, one pixel
  // to either side of a boundary, lands on that boundary.
  field->ClearFieldOptions(kFieldSelectAllOnFocus);
  int32_t w1 = BoundaryX(field, "WiW", 1, kTextLeft);
  int32_t w2 = BoundaryX(field, "WiW", 2, kTextLeft);
  Click(field, w1 + 1, 9);
  EXPECT_TRUE(field->HasFocus());
  EXPECT_EQ(field->Caret(), 1u);
  Click(field, w2 - 1, 9);
  EXPECT_EQ(field->Caret(), 2u);
  // A click past the end of the text puts the caret at the end, 3.
  Click(field, 190, 9);
  EXPECT_EQ(field->Caret(), 3u);
}

TEST_F(TextFieldTest, FirstClickAfterFocusKeepsTheWholeSelection) {
  // kFieldSelectAllOnFocus is left set here, so the focusing click selects all five characters.
  auto* field = Make<Zell_TextField>(10, 10, 200, 18);
  field->SetText("12345");
  Click(field, 20, 9);
  EXPECT_EQ(field->SelectionStart(), 0u);
  EXPECT_EQ(field->SelectionEnd(), 5u);
  Click(field, 20, 9);  // the second one places the caret
  EXPECT_FALSE(field->HasSelection());
  // Moving the focus away re-arms the first-click behaviour, as the blink test checks with
  // kFieldFirstClickArmed.
  top_->Focus();
  FlushMessages();
  // A drag from the focusing press selects from where it started.
  int32_t from = BoundaryX(field, "12345", 1, kTextLeft);
  int32_t to = BoundaryX(field, "12345", 3, kTextLeft);
  Drag(field, from, to, 9);
  EXPECT_EQ(field->SelectionStart(), 1u);
  EXPECT_EQ(field->SelectionEnd(), 3u);
}

TEST_F(TextFieldTest, DragSelectsAndOffersPrimaryMiddleClickPastesIt) {
  auto* source = Make<Zell_TextField>(10, 10, 200, 18);
  source->SetText("drag me");
  source->ClearFieldOptions(kFieldSelectAllOnFocus);
  int32_t x5 = BoundaryX(source, "drag me", 5, kTextLeft);
  // A drag from boundary 5 to x=195, past the end of the text, selects [5,7], which is "me".
  Drag(source, x5, 195, 9);
  EXPECT_EQ(source->SelectionStart(), 5u);
  EXPECT_EQ(source->SelectionEnd(), 7u);
  ZoneVector<char16_t> primary;
  ASSERT_EQ(GetPrimarySelectionText(primary), ClipboardResult::kOk);
  EXPECT_EQ(std::u16string(primary.begin(), primary.end()), u"me");

  // Pasted where the middle button goes, in a field that takes typing only.
  auto* plain = Make<Zell_TextField>(10, 40, 200, 18);
  plain->SetText("ab");
  Click(plain, BoundaryX(plain, "ab", 1, kTextLeft), 9, PointerButton::kMiddle);
  EXPECT_EQ(plain->Text(), "ab");
  auto* typing = Make<Zell_TextField>(10, 70, 200, 18);
  typing->SetFieldOptions(kFieldTypesText);
  typing->SetText("ab");
  // The middle click inserts PRIMARY's "me" at boundary 1, so "ab" becomes "ameb" with the caret
  // at 1 + 2 = 3.
  Click(typing, BoundaryX(typing, "ab", 1, kTextLeft), 9, PointerButton::kMiddle);
  EXPECT_EQ(typing->Text(), "ameb");
  EXPECT_EQ(typing->Caret(), 3u);
}

TEST_F(TextFieldTest, LongTextScrollsToKeepTheCaretInside) {
  auto* field = Typing("a rather long text that cannot fit in the field at all");
  FlushMessages();
  PlatformRect content{1, 1, 199, 17};
  int32_t width = field->MeasureText(field->Text());
  ASSERT_GT(width, content.Width());
  // The text is wider than the content area, so ScrollX shifts the drawing until the caret at the
  // end sits on the last content column.
  EXPECT_EQ(kTextLeft + width - field->ScrollX(), content.right - 1) << "caret on the last column";
  Key(kKeyHome);
  EXPECT_EQ(field->ScrollX(), 0);
  Key(kKeyEnd);
  for (int i = 0; i < 20; ++i) Key(kKeyBackspace);
  // The shortened text comes back to fill the field up to the caret.
  int32_t shorter = field->MeasureText(field->Text());
  // After 20 Backspaces, the scroll is the shortened width plus 2 minus the content width, or 0
  // once that fits.
  EXPECT_EQ(field->ScrollX(), std::max(0, shorter + 2 - content.Width()));
}

TEST_F(TextFieldTest, CaretBlinksOnTheRepeatTimerAndStopsWithTheFocus) {
  auto* field = Typing("x");
  auto caretShown = [&] { return field->HasState(kFieldCaretShown); };
  EXPECT_TRUE(caretShown());
  EXPECT_TRUE(RepeatRunning());
  // Each Allow(1) lets one repeat wait pass, and each pass toggles kFieldCaretShown. The waits
  // asked of the clock are 500 each.
  clock_.Allow(1);
  ASSERT_TRUE(EventuallyTrue([&] { return !caretShown(); }));
  clock_.Allow(1);
  ASSERT_TRUE(EventuallyTrue([&] { return caretShown(); }));
  EXPECT_EQ(clock_.Waits().front(), 500u);
  // Losing the focus hides the caret, stops the repeat timer and arms first-click handling again.
  top_->Focus();
  FlushMessages();
  EXPECT_FALSE(caretShown());
  EXPECT_FALSE(RepeatRunning());
  EXPECT_TRUE(field->HasState(kFieldFirstClickArmed));
}

TEST_F(TextFieldTest, PaintShowsSelectionAndCaretOnlyWithTheFocus) {
  // Trace: Shift+Home selects all with the caret at 0. The first Right collapses the selection and
  // moves to 1, the second moves to 2, and Shift+Right selects [2,3].
  auto* field = Typing("0000000000");
  KeyWith(kKeyShift, kKeyHome);
  Key(kKeyRight);
  Key(kKeyRight);
  KeyWith(kKeyShift, kKeyRight);  // selects the third character
  FlushMessages();
  int32_t x2 = BoundaryX(field, "0000000000", 2, kTextLeft);
  int32_t x3 = BoundaryX(field, "0000000000", 3, kTextLeft);
  // In the native window: the field sits at (10, 10).
  EXPECT_EQ(ColourAt(top_, 10 + x2, 10 + 2), field->selectionColour);
  EXPECT_EQ(ColourAt(top_, 10 + x3, 10 + 2), 0xFFFFFFu) << "the caret at the selection's end";
  EXPECT_EQ(ColourAt(top_, 10 + x3 + 2, 10 + 2), 0u);
  top_->Focus();
  FlushMessages();
  // Without the focus, neither the selection nor the caret is drawn.
  EXPECT_EQ(ColourAt(top_, 10 + x2, 10 + 2), 0u);
  EXPECT_EQ(ColourAt(top_, 10 + x3, 10 + 2), 0u);
  // With kFieldHideSelection set, even a focused field with the selection [0,5] paints no
  // selection colour.
  field->SetFieldOptions(kFieldHideSelection);
  field->Focus();
  field->Select(0, 5);
  FlushMessages();
  EXPECT_EQ(ColourAt(top_, 10 + x2, 10 + 2), 0u);
}

}  // namespace
}  // namespace tapsmith::testing
