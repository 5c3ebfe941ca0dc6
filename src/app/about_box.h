// The About box: the product name, its version, a notice line, links to the
// maker's web page and e-mail address, and "OK". Following a link also
// closes the box.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/frame_window.h"
#include "toolkit/zell_button.h"

namespace tapsmith {

inline constexpr char kProductName[] = "Tapsmith";
inline constexpr char kAboutNotice[] = "Copyright \xC2\xA9 2025 Veltrano";

// A text button drawn as a link: underlined text on the parent's background,
// no bevel.
class LinkButton : public Zell_TextButton {
 public:
  LinkButton(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, std::string_view label);
  void Paint() override;
  void PaintFrame() override {}

  static constexpr ColourRef kLinkColour = 0xFFC080;
};

class AboutBox : public Zell_FrameWindow {
 public:
  static constexpr int32_t kWidth = 300;
  static constexpr int32_t kHeight = 152;
  static constexpr ColourRef kTitleColour = 0x2040FF;
  static constexpr ColourRef kVersionColour = 0xFFFF00;
  static constexpr ColourRef kNoticeColour = 0x00C0FF;

  // `owner` null: a box of its own (tools and tests).
  explicit AboutBox(Zell_Window* owner);
  void Paint() override;

  LinkButton* WebLink() const { return webLink_; }
  LinkButton* MailLink() const { return mailLink_; }
  Zell_TextButton* OkButton() const { return ok_; }

 private:
  static void OnWebLink(void* box, Zell_Window* sender);
  static void OnMailLink(void* box, Zell_Window* sender);
  static void OnOk(void* box, Zell_Window* sender);

  LinkButton* webLink_;
  LinkButton* mailLink_;
  Zell_TextButton* ok_;
};

// Runs the About box modally over `owner`; every button and the close box
// end it. Returns the run's result (-1).
int32_t ShowAboutBox(Zell_Window* owner);

}  // namespace tapsmith
