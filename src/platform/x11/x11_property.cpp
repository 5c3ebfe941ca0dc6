/*
 * Reads a window property of the requested type, up to maxItems 32-bit units from its start, into
 * an Xlib buffer; count stays zero when the read fails or yields nothing, and the destructor frees
 * that buffer.
 */
#include "platform/x11/x11_back_end.h"

namespace tapsmith {

X11PropertyReply::X11PropertyReply(Display* display, Window window, Atom property, Atom type, long maxItems) {
  Atom actualType;
  int format;
  unsigned long after;
  if (XGetWindowProperty(display, window, property, 0, maxItems, False, type, &actualType, &format, &count_,
                         &after, &data_) != Success) {
    if (data_) XFree(data_);
    data_ = nullptr;
  }
  if (!data_) count_ = 0;
}

X11PropertyReply::~X11PropertyReply() {
  if (data_) XFree(data_);
}

}  // namespace tapsmith
