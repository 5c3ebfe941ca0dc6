// The desktop's settings as a settings manager publishes them (XSETTINGS):
// the double-click time and distance. Without a manager the defaults stay.
// The font resolution comes from the root window's resources first.
#include <X11/Xatom.h>

#include <cstring>

#include "platform/x11/x11_back_end.h"

namespace tapsmith {

namespace {

constexpr uint32_t kDefaultDoubleClickTime = 500;
constexpr int32_t kDefaultDoubleClickDistance = 4;

// XSETTINGS registry: the property's byte order is its first byte (0 least
// significant first), values are 4-byte aligned.
class SettingsReader {
 public:
  SettingsReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  bool Skip(size_t bytes) {
    if (bytes > size_ - position_) return false;
    position_ += bytes;
    return true;
  }
  bool Card8(uint8_t& value) {
    if (position_ >= size_) return false;
    value = data_[position_++];
    return true;
  }
  bool Card16(uint16_t& value) {
    if (size_ - position_ < 2) return false;
    const unsigned char* p = data_ + position_;
    value = static_cast<uint16_t>(msbFirst_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
    position_ += 2;
    return true;
  }
  bool Card32(uint32_t& value) {
    if (size_ - position_ < 4) return false;
    const unsigned char* p = data_ + position_;
    value = msbFirst_ ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
                      : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    position_ += 4;
    return true;
  }
  // Bytes of a padded string; false when they run past the end.
  bool Bytes(size_t length, std::string_view& out) {
    if (length > size_ - position_) return false;
    out = std::string_view(reinterpret_cast<const char*>(data_ + position_), length);
    return Skip(length) && Skip((4 - length % 4) % 4);
  }
  void SetMsbFirst(bool msbFirst) { msbFirst_ = msbFirst; }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t position_ = 0;
  bool msbFirst_ = false;
};

}  // namespace

bool FindXSettingsInteger(const unsigned char* data, size_t size, std::string_view name, int32_t& value) {
  SettingsReader reader(data, size);
  uint8_t order = 0;
  uint32_t serial = 0, count = 0;
  if (!reader.Card8(order) || order > 1) return false;
  reader.SetMsbFirst(order == 1);
  if (!reader.Skip(3) || !reader.Card32(serial) || !reader.Card32(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t type = 0;
    uint16_t nameLength = 0;
    std::string_view settingName;
    uint32_t lastChange = 0;
    if (!reader.Card8(type) || !reader.Skip(1) || !reader.Card16(nameLength) ||
        !reader.Bytes(nameLength, settingName) || !reader.Card32(lastChange)) {
      return false;
    }
    switch (type) {
      case 0: {  // integer
        uint32_t raw = 0;
        if (!reader.Card32(raw)) return false;
        if (settingName == name) {
          value = static_cast<int32_t>(raw);
          return true;
        }
        break;
      }
      case 1: {  // string
        uint32_t length = 0;
        std::string_view text;
        if (!reader.Card32(length) || !reader.Bytes(length, text)) return false;
        break;
      }
      case 2:  // colour: four 16-bit channels
        if (!reader.Skip(8)) return false;
        break;
      default:
        return false;
    }
  }
  return false;
}

void X11BackEnd::LoadSettings() {
  settingsValid_ = true;
  doubleClickTime_ = kDefaultDoubleClickTime;
  doubleClickDistance_ = kDefaultDoubleClickDistance;
  X11ClearError();
  Window owner = XGetSelectionOwner(display_, atoms_.xsettingsSelection);
  if (owner != settingsOwner_) {
    // Watch the manager's window: a changed property or its end means new values.
    if (owner) XSelectInput(display_, owner, PropertyChangeMask | StructureNotifyMask);
    settingsOwner_ = owner;
  }
  if (!owner) return;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, owner, atoms_.xsettingsSettings, 0, 1 << 16, False, atoms_.xsettingsSettings,
                         &type, &format, &count, &after, &data) != Success) {
    return;
  }
  if (data && format == 8) {
    int32_t value = 0;
    // Values out of any sensible range are the manager's mistake: keep the defaults.
    if (FindXSettingsInteger(data, count, "Net/DoubleClickTime", value) && value > 0 && value <= 5000) {
      doubleClickTime_ = static_cast<uint32_t>(value);
    }
    if (FindXSettingsInteger(data, count, "Net/DoubleClickDistance", value) && value >= 0 && value <= 100) {
      doubleClickDistance_ = value;
    }
  }
  if (data) XFree(data);
}

double X11BackEnd::DisplayDpi() {
  // Read from the root window now: XResourceManagerString keeps the text the
  // display had when it was opened.
  double dpi = 0.0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, root_, XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 8) {
    dpi = XftDpiFromResources(std::string_view(reinterpret_cast<const char*>(data), count));
  }
  if (data) XFree(data);
  if (dpi > 0.0) return dpi;
  // XSETTINGS gives the resolution in 1024ths of a dot per inch.
  Window owner = XGetSelectionOwner(display_, atoms_.xsettingsSelection);
  if (!owner) return 0.0;
  data = nullptr;
  if (XGetWindowProperty(display_, owner, atoms_.xsettingsSettings, 0, 1 << 16, False, atoms_.xsettingsSettings,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 8) {
    int32_t value = 0;
    if (FindXSettingsInteger(data, count, "Xft/DPI", value) && value > 0) dpi = value / 1024.0;
  }
  if (data) XFree(data);
  return dpi;
}

uint32_t X11BackEnd::DoubleClickTime() {
  if (!settingsValid_) LoadSettings();
  return doubleClickTime_;
}

int32_t X11BackEnd::DoubleClickDistance() {
  if (!settingsValid_) LoadSettings();
  return doubleClickDistance_;
}

}  // namespace tapsmith
