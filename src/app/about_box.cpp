#include "app/about_box.h"

#include "app/help.h"

#ifndef TAPSMITH_VERSION
#define TAPSMITH_VERSION "0"
#endif

namespace tapsmith {

namespace {

constexpr const char* kFace = "Tahoma";
constexpr int32_t kFrameInset = 10;
constexpr int32_t kFrameBottomInset = 26;

}  // namespace

LinkButton::LinkButton(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                       std::string_view label)
    : Zell_TextButton(parent, x, y, width, height, label) {
  labelColour = kLinkColour;
  backColour = parent->backColour;
  frameColour = parent->backColour;
}

void LinkButton::Paint() {
  PaintRect(clipRect, backColour);
  PlatformRect rect;
  if (!PaintLabel(rect)) return;
  int32_t textWidth = MeasureText(Text());
  int32_t left = rect.left + (rect.Width() - textWidth) / 2;
  // The underline sits one pixel below the base line of the centred text.
  int32_t baseline = rect.top + (rect.Height() - (fontSize - FontDescent())) / 2 + (fontSize - FontDescent());
  SetPenLook(labelColour, PenStyle::kSolid, 1);
  PaintLine(left, baseline + 1, left + textWidth, baseline + 1);
}

AboutBox::AboutBox(Zell_Window* owner)
    : Zell_FrameWindow(owner, 0, 0, kWidth, kHeight,
                       NoQuitOnDestroy | Framed | (owner ? static_cast<uint32_t>(OwnWindow) : 0u)) {
  SetText("About");
  if (owner) {
    if (auto* frame = dynamic_cast<Zell_FrameWindow*>(owner->NativeOf())) SetIcon(frame->icon);
  }
  // Closable, without the maximise and minimise boxes: the close box ends the run too.
  SetStyleBits(Closable, MaximiseBox | MinimiseBox | Resizable);
  SetFont(kFace, 11, 0);
  // The last one made comes first among the children: the modal run starts
  // the focus after it in tab order, which wraps round to "OK".
  ok_ = new Zell_TextButton(this, (width - 80) / 2, height - 22, 80, 18, "OK");
  webLink_ = new LinkButton(this, 16, height - 72, width - 32, 18, kWebHostName);
  mailLink_ = new LinkButton(this, 16, height - 50, width - 32, 18, kMailAddress);
  webLink_->onAction.Set(OnWebLink, this);
  mailLink_->onAction.Set(OnMailLink, this);
  ok_->onAction.Set(OnOk, this);
  int32_t tab = 1;
  for (Zell_Button* button : {static_cast<Zell_Button*>(ok_), static_cast<Zell_Button*>(webLink_),
                              static_cast<Zell_Button*>(mailLink_)}) {
    button->SetOptions(Focusable);
    button->tabIndex = tab++;
    button->Show();
  }
  Center();
}

void AboutBox::Paint() {
  Zell_FrameWindow::Paint();
  PlatformRect frame{kFrameInset, kFrameInset, width - kFrameInset, height - kFrameBottomInset};
  PaintBevel(BevelStyle::kGroove, 2, frameColour, frame);

  struct Line {
    std::string_view text;
    int32_t top;
    int32_t size;
    ColourRef colour;
  };
  TextString version("Version ");
  version.Append(TAPSMITH_VERSION);
  const Line lines[] = {{kProductName, 16, 18, kTitleColour},
                        {version.View(), 40, 14, kVersionColour},
                        {kAboutNotice, 60, 11, kNoticeColour}};
  for (const Line& line : lines) {
    SetFont(kFace, line.size, 0);
    SelectTextColour(line.colour);
    // Centred between the frame's outer edges, the top of the text at `top`.
    PlatformRect box{kFrameInset, line.top, width - kFrameInset, line.top + line.size * 2};
    PaintTextBox(line.text, TextFlags::kCentre | TextFlags::kTop, box);
  }
  // The box's own font again, the one its buttons share.
  SetFont(kFace, 11, 0);
}

void AboutBox::OnWebLink(void* box, Zell_Window*) {
  OpenWebPage();
  static_cast<AboutBox*>(box)->EndModal(-1);
}

void AboutBox::OnMailLink(void* box, Zell_Window*) {
  OpenMailToMaker();
  static_cast<AboutBox*>(box)->EndModal(-1);
}

void AboutBox::OnOk(void* box, Zell_Window*) { static_cast<AboutBox*>(box)->EndModal(-1); }

int32_t ShowAboutBox(Zell_Window* owner) { return (new AboutBox(owner))->RunModal(); }

}  // namespace tapsmith
