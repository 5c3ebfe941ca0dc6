// Presenting pixels: each window keeps a window-sized image, in shared memory
// when the server offers MIT-SHM (no copy through the socket), else in our own
// buffer sent with the request. One shared image with a round trip per present
// measured faster than two alternating ones (memory bandwidth, not latency,
// bounds a full-screen present).
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

#include "platform/x11/x11_back_end.h"

namespace tapsmith {

namespace {

int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

int BitsOf(unsigned long mask) {
  int bits = 0;
  for (; mask; mask >>= 1) bits += static_cast<int>(mask & 1);
  return bits;
}

// One channel (8 bits) placed into a visual's mask.
unsigned long Place(uint32_t value, unsigned long mask) {
  int bits = BitsOf(mask);
  if (bits == 0) return 0;
  unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
  return (scaled << ShiftOf(mask)) & mask;
}

}  // namespace

void X11BackEnd::ReleaseImage(X11Window& native) {
  if (!native.image) return;
  if (native.shared) {
    XShmDetach(display_, &native.shm);
    XSync(display_, False);
    shmdt(native.shm.shmaddr);
  }
  native.image->data = nullptr;  // not Xlib's to free
  XDestroyImage(native.image);
  ZoneFree(native.ownPixels);
  native.image = nullptr;
  native.ownPixels = nullptr;
  native.shared = false;
}

bool X11BackEnd::PrepareImage(NativeWindowRecord& window) {
  X11Window& native = Native(window);
  int width = window.rect.Width();
  int height = window.rect.Height();
  if (native.image && native.image->width == width && native.image->height == height) return true;
  ReleaseImage(native);
  if (shmAvailable_) {
    XImage* image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &native.shm,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image) {
      size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
      native.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      void* address = native.shm.shmid >= 0 ? shmat(native.shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      if (address != reinterpret_cast<void*>(-1)) {
        native.shm.shmaddr = image->data = static_cast<char*>(address);
        native.shm.readOnly = False;
        X11ClearError();
        XShmAttach(display_, &native.shm);
        XSync(display_, False);
        // The segment goes away once both sides have detached.
        shmctl(native.shm.shmid, IPC_RMID, nullptr);
        if (X11LastError() == 0) {
          native.image = image;
          native.shared = true;
          return true;
        }
        // A server on another machine cannot reach our memory: stop trying.
        shmdt(address);
        shmAvailable_ = false;
      } else if (native.shm.shmid >= 0) {
        shmctl(native.shm.shmid, IPC_RMID, nullptr);
      }
      image->data = nullptr;
      XDestroyImage(image);
    }
  }
  native.ownPixels = static_cast<uint32_t*>(ZoneAllocate(static_cast<size_t>(width) * height * sizeof(uint32_t)));
  if (!native.ownPixels) return false;
  native.image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                              reinterpret_cast<char*>(native.ownPixels), static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 32, width * 4);
  if (!native.image) {
    ZoneFree(native.ownPixels);
    native.ownPixels = nullptr;
    return false;
  }
  return true;
}

bool X11BackEnd::Present(NativeWindowRecord& window, const uint32_t* pixels, int, int, int stride,
                         const PlatformRect& dirty) {
  if (!PrepareImage(window)) return false;
  X11Window& native = Native(window);
  XImage* image = native.image;
  bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                image->blue_mask == 0xFF && image->byte_order == LSBFirst;
  for (int32_t y = dirty.top; y < dirty.bottom; ++y) {
    const uint32_t* from = pixels + static_cast<size_t>(y) * stride + dirty.left;
    if (direct) {
      auto* to = reinterpret_cast<uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line) + dirty.left;
      std::memcpy(to, from, sizeof(uint32_t) * static_cast<size_t>(dirty.Width()));
      continue;
    }
    for (int32_t x = 0; x < dirty.Width(); ++x) {
      uint32_t pixel = from[x];
      unsigned long value = Place((pixel >> 16) & 0xFF, image->red_mask) | Place((pixel >> 8) & 0xFF, image->green_mask) |
                            Place(pixel & 0xFF, image->blue_mask);
      XPutPixel(image, dirty.left + x, y, value);
    }
  }
  unsigned width = static_cast<unsigned>(dirty.Width());
  unsigned height = static_cast<unsigned>(dirty.Height());
  if (native.shared) {
    XShmPutImage(display_, native.handle, gc_, image, dirty.left, dirty.top, dirty.left, dirty.top, width, height,
                 False);
    // The server reads the shared image later; it must be done before the
    // next present writes into it.
    XSync(display_, False);
  } else {
    XPutImage(display_, native.handle, gc_, image, dirty.left, dirty.top, dirty.left, dirty.top, width, height);
    XFlush(display_);
  }
  return true;
}

}  // namespace tapsmith
