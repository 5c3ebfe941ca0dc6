// The clipboard as the CLIPBOARD selection, and the PRIMARY selection (the
// text last selected, pasted with the middle button): we own one and answer
// requests for our text, or ask its owner for UTF-8 text and wait a bounded
// time.
#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <climits>

#include "platform/platform_state.h"
#include "platform/x11/x11_back_end.h"
#include "runtime/utf.h"

namespace tapsmith {

namespace {

constexpr int kReplyMilliseconds = 1000;
// Larger answers go in chunks of this size (or of the server's request limit,
// if smaller): one huge property would stall the server and the requestor.
constexpr size_t kIncrementalBytes = 256 * 1024;
// How long exit waits for a clipboard manager to take our text.
constexpr uint32_t kHandOverMilliseconds = 2000;

// Bytes of one chunk: at most kIncrementalBytes, and a request's worth.
size_t ChunkBytes(Display* display) {
  long limit = XExtendedMaxRequestSize(display) > 0 ? XExtendedMaxRequestSize(display) : XMaxRequestSize(display);
  return std::min(kIncrementalBytes, static_cast<size_t>(limit) * 4 - 256);
}

void Utf16ToUtf8(std::u16string_view text, ZoneVector<char>& out) {
  UtfExtent extent = MeasureUtf16AsUtf8(text);
  out.resize(extent.produced);
  ConvertUtf16ToUtf8(text, out.data());
}

void Utf8ToUtf16(std::string_view text, ZoneVector<char16_t>& out) {
  UtfExtent extent = MeasureUtf8AsUtf16(text);
  out.resize(extent.produced);
  ConvertUtf8ToUtf16(text, out.data());
}

}  // namespace

X11SelectionOffer X11BackEnd::OfferOn(Atom selection) {
  if (selection == XA_PRIMARY) return {XA_PRIMARY, primaryText_, ownsPrimary_, primaryTime_};
  return {atoms_.clipboard, clipboardText_, ownsClipboard_, clipboardTime_};
}

bool X11BackEnd::SetClipboardText(std::u16string_view text) { return Offer(OfferOn(atoms_.clipboard), text); }

bool X11BackEnd::SetPrimaryText(std::u16string_view text) { return Offer(OfferOn(XA_PRIMARY), text); }

bool X11BackEnd::Offer(X11SelectionOffer offer, std::u16string_view text) {
  Utf16ToUtf8(text, offer.text);
  // ICCCM 2.1: ownership needs a real timestamp, and one later than the
  // current owner's, whoever took it after our last input.
  offer.time = ServerTimestamp();
  XSetSelectionOwner(display_, offer.atom, helper_, offer.time);
  offer.owned = XGetSelectionOwner(display_, offer.atom) == helper_;
  if (!offer.owned) offer.text.clear();
  return offer.owned;
}

void X11BackEnd::HandOverClipboard() {
  if (!ownsClipboard_ || XGetSelectionOwner(display_, atoms_.clipboard) != helper_) return;
  // Clipboard Manager specification: a manager keeps the text after we exit
  // once asked to save it; without one there is nothing to wait for.
  if (XGetSelectionOwner(display_, atoms_.clipboardManager) == None) return;
  // The targets to save, in a property of ours that names them.
  Atom targets[] = {atoms_.utf8String, XA_STRING};
  XChangeProperty(display_, helper_, atoms_.transferProperty, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(targets), 2);
  XConvertSelection(display_, atoms_.clipboardManager, atoms_.saveTargets, atoms_.transferProperty, helper_,
                    ServerTimestamp());
  XFlush(display_);
  // Serve the manager's requests until it says it has saved (or refused)
  // the text, for a bounded time: a hung manager must not keep us.
  uint32_t start = TickCount();
  while (TickCount() - start < kHandOverMilliseconds) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == SelectionNotify && event.xselection.requestor == helper_ &&
          event.xselection.selection == atoms_.clipboardManager) {
        return;
      }
      Translate(event);
    }
    // A manager that went away will not answer.
    if (XGetSelectionOwner(display_, atoms_.clipboardManager) == None) return;
    pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
    poll(&descriptor, 1, 10);
  }
}

void X11BackEnd::AnswerSelectionRequest(XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  // ICCCM 2.2: an obsolete requestor names no property; use the target.
  Atom property = request.property != None ? request.property : request.target;
  X11SelectionOffer offer = OfferOn(request.selection);
  const ZoneVector<char>& offered = offer.text;
  bool current = request.time == CurrentTime || offer.time == CurrentTime || request.time >= offer.time;
  if (request.selection == offer.atom && offer.owned && current) {
    if (request.target == atoms_.targets) {
      Atom targets[] = {atoms_.targets, atoms_.utf8String, XA_STRING, atoms_.text, atoms_.timestamp};
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(targets), 5);
      reply.xselection.property = property;
    } else if (request.target == atoms_.utf8String || request.target == atoms_.text) {
      SendAnswer(request.requestor, property, atoms_.utf8String,
                 reinterpret_cast<const unsigned char*>(offered.data()), offered.size());
      reply.xselection.property = property;
    } else if (request.target == XA_STRING) {
      // ICCCM 2.6.2: STRING is Latin-1; other characters cannot be said in it.
      ZoneVector<unsigned char> latin;
      std::string_view text(offered.data(), offered.size());
      size_t position = 0;
      char32_t codePoint;
      while (DecodeUtf8Replacing(text, position, codePoint)) latin.push_back(codePoint <= 0xFF ? codePoint : '?');
      SendAnswer(request.requestor, property, XA_STRING, latin.data(), latin.size());
      reply.xselection.property = property;
    } else if (request.target == atoms_.timestamp) {
      long time = static_cast<long>(offer.time);
      XChangeProperty(display_, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&time), 1);
      reply.xselection.property = property;
    }
  }
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  XFlush(display_);
}

void X11BackEnd::SendAnswer(Window requestor, Atom property, Atom type, const unsigned char* data, size_t size) {
  if (size <= ChunkBytes(display_)) {
    XChangeProperty(display_, requestor, property, type, 8, PropModeReplace, data, static_cast<int>(size));
    return;
  }
  DropStaleTransfers();
  // A requestor asking again into the same property has abandoned the old transfer.
  for (size_t i = 0; i < outgoing_.size(); ++i) {
    if (outgoing_[i].requestor == requestor && outgoing_[i].property == property) {
      outgoing_.erase(outgoing_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  X11OutgoingTransfer transfer;
  transfer.requestor = requestor;
  transfer.property = property;
  transfer.type = type;
  transfer.bytes.assign(data, data + size);
  transfer.lastActivity = TickCount();
  outgoing_.push_back(std::move(transfer));
  // ICCCM 2.7.2: watch the requestor's properties before announcing the
  // transfer (its deletions ask for the chunks), and its end, should it go away.
  XSelectInput(display_, requestor, PropertyChangeMask | StructureNotifyMask);
  // The INCR value is a lower bound of the size, in a 32-bit item.
  long total = static_cast<long>(std::min<size_t>(size, 0x7FFFFFFF));
  XChangeProperty(display_, requestor, property, atoms_.incr, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&total), 1);
}

bool X11BackEnd::ContinueTransfer(const XEvent& event) {
  Window window = event.xany.window;
  bool ours = false;
  for (size_t i = 0; i < outgoing_.size(); ++i) {
    X11OutgoingTransfer& transfer = outgoing_[i];
    if (transfer.requestor != window) continue;
    ours = true;
    if (event.type == DestroyNotify) {
      EndTransfer(i--);
      continue;
    }
    if (event.type != PropertyNotify || event.xproperty.atom != transfer.property ||
        event.xproperty.state != PropertyDelete) {
      continue;
    }
    size_t chunk = std::min(ChunkBytes(display_), transfer.bytes.size() - transfer.offset);
    XChangeProperty(display_, window, transfer.property, transfer.type, 8, PropModeReplace,
                    transfer.bytes.data() + transfer.offset, static_cast<int>(chunk));
    XFlush(display_);
    transfer.offset += chunk;
    transfer.lastActivity = TickCount();
    // The empty chunk that ends the transfer has just gone out.
    if (chunk == 0) EndTransfer(i);
    return true;
  }
  return ours;
}

void X11BackEnd::EndTransfer(size_t index) {
  Window requestor = outgoing_[index].requestor;
  outgoing_.erase(outgoing_.begin() + static_cast<std::ptrdiff_t>(index));
  for (const X11OutgoingTransfer& transfer : outgoing_) {
    if (transfer.requestor == requestor) return;
  }
  XSelectInput(display_, requestor, NoEventMask);
  XFlush(display_);
}

void X11BackEnd::DropStaleTransfers() {
  uint32_t now = TickCount();
  for (size_t i = outgoing_.size(); i-- > 0;) {
    // A requestor that deletes no chunk for this long has gone or given up.
    if (now - outgoing_[i].lastActivity >= transferTimeout_) EndTransfer(i);
  }
}

bool X11BackEnd::WaitForSelection(Atom selection, Atom target, XEvent& reply, int milliseconds) {
  XDeleteProperty(display_, helper_, atoms_.transferProperty);
  // The request is for whatever the clipboard holds now: our last event time
  // may predate the current owner, who would then rightly refuse (ICCCM 2.2).
  XConvertSelection(display_, selection, target, atoms_.transferProperty, helper_, CurrentTime);
  XFlush(display_);
  uint32_t start = TickCount();
  for (;;) {
    while (XCheckTypedWindowEvent(display_, helper_, SelectionNotify, &reply)) {
      if (reply.xselection.selection == selection && reply.xselection.target == target) return true;
    }
    uint32_t elapsed = TickCount() - start;
    if (elapsed >= static_cast<uint32_t>(milliseconds)) return false;
    pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
    poll(&descriptor, 1, milliseconds - static_cast<int>(elapsed));
  }
}

bool X11BackEnd::ReadTransfer(ZoneVector<char>& bytes, Atom& type, int milliseconds) {
  bytes.clear();
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, helper_, atoms_.transferProperty, 0, LONG_MAX / 4, True, AnyPropertyType, &type,
                         &format, &count, &after, &data) != Success) {
    return false;
  }
  auto append = [&bytes](const unsigned char* chunk, unsigned long units, int unitFormat) {
    if (!chunk || unitFormat != 8) return;
    bytes.insert(bytes.end(), chunk, chunk + units);
  };
  if (type != atoms_.incr) {
    append(data, count, format);
    if (data) XFree(data);
    return type != None;
  }
  if (data) XFree(data);
  // ICCCM 2.7.2: the owner sends chunks, each announced by a new value of the
  // property that we read and delete; an empty chunk ends the transfer.
  uint32_t last = TickCount();
  Atom chunkType = None;
  for (;;) {
    XEvent event;
    bool got = false;
    while (XCheckTypedWindowEvent(display_, helper_, PropertyNotify, &event)) {
      if (event.xproperty.atom == atoms_.transferProperty && event.xproperty.state == PropertyNewValue) {
        got = true;
        break;
      }
    }
    if (!got) {
      if (TickCount() - last >= static_cast<uint32_t>(milliseconds)) return false;
      pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
      poll(&descriptor, 1, 10);
      continue;
    }
    last = TickCount();
    data = nullptr;
    if (XGetWindowProperty(display_, helper_, atoms_.transferProperty, 0, LONG_MAX / 4, True, AnyPropertyType,
                           &chunkType, &format, &count, &after, &data) != Success) {
      return false;
    }
    // A notice older than the transfer (our own deletions, the INCR property
    // itself) finds no property: wait on.
    if (chunkType == None) {
      if (data) XFree(data);
      continue;
    }
    append(data, count, format);
    if (data) XFree(data);
    if (count == 0) {
      type = chunkType;
      return true;
    }
  }
}

ClipboardResult X11BackEnd::GetClipboardText(ZoneVector<char16_t>& out) {
  return ReadSelection(OfferOn(atoms_.clipboard), out);
}

ClipboardResult X11BackEnd::GetPrimaryText(ZoneVector<char16_t>& out) { return ReadSelection(OfferOn(XA_PRIMARY), out); }

ClipboardResult X11BackEnd::ReadSelection(X11SelectionOffer offer, ZoneVector<char16_t>& out) {
  const Atom selection = offer.atom;
  // Another program may have taken the selection without our having read the
  // SelectionClear yet: ask the server.
  if (offer.owned && XGetSelectionOwner(display_, selection) != helper_) {
    offer.owned = false;
    offer.text.clear();
  }
  if (offer.owned) {
    Utf8ToUtf16(std::string_view(offer.text.data(), offer.text.size()), out);
    return ClipboardResult::kOk;
  }
  if (XGetSelectionOwner(display_, selection) == None) return ClipboardResult::kNoText;
  XEvent reply;
  if (!WaitForSelection(selection, atoms_.targets, reply, kReplyMilliseconds)) return ClipboardResult::kUnavailable;
  Atom wanted = atoms_.utf8String;
  if (reply.xselection.property != None) {
    ZoneVector<char> bytes;
    Atom type = None;
    Atom* targets = nullptr;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, helper_, atoms_.transferProperty, 0, 1024, True, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
      targets = reinterpret_cast<Atom*>(data);
      bool utf8 = false, latin = false;
      for (unsigned long i = 0; i < count; ++i) {
        utf8 = utf8 || targets[i] == atoms_.utf8String;
        latin = latin || targets[i] == XA_STRING || targets[i] == atoms_.text;
      }
      if (!utf8 && !latin) {
        XFree(data);
        return ClipboardResult::kNoText;
      }
      wanted = utf8 ? atoms_.utf8String : XA_STRING;
    }
    if (data) XFree(data);
  }
  if (!WaitForSelection(selection, wanted, reply, kReplyMilliseconds)) return ClipboardResult::kFailed;
  if (reply.xselection.property == None) {
    if (wanted != atoms_.utf8String) return ClipboardResult::kNoText;
    wanted = XA_STRING;
    if (!WaitForSelection(selection, wanted, reply, kReplyMilliseconds)) return ClipboardResult::kFailed;
    if (reply.xselection.property == None) return ClipboardResult::kNoText;
  }
  ZoneVector<char> bytes;
  Atom type = None;
  if (!ReadTransfer(bytes, type, kReplyMilliseconds)) return ClipboardResult::kFailed;
  while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  if (type == XA_STRING) {
    out.assign(bytes.begin(), bytes.end());
    for (char16_t& unit : out) unit = static_cast<unsigned char>(unit);
    return ClipboardResult::kOk;
  }
  Utf8ToUtf16(std::string_view(bytes.data(), bytes.size()), out);
  return ClipboardResult::kOk;
}

}  // namespace tapsmith
