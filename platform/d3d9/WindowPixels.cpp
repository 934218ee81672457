/*
 * Reads the size and the pixels of an SDL window directly from the X server. Each of the two
 * functions builds an X11Window for its own duration, looks up the Xlib functions it needs and
 * calls them on SDL's connection. They return false, with the outputs untouched, when the window
 * is not an X11 one, a function is not found or the X call reports failure.
 */
#include "platform/d3d9/WindowPixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace {

using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
using Sync = int (*)(Display*, Bool);
using GetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*, unsigned int*,
                               unsigned int*);

// The channel of a pixel under the visual's mask, scaled to 8 bits.
D3DCOLOR Channel(unsigned long pixel, unsigned long mask, int shift) {
  // With no bit set, the loop below would never find an end.
  if (mask == 0) return 0;
  int low = 0;
  while (((mask >> low) & 1) == 0) ++low;
  // The channel's largest value, which scales to 255. For a green mask of 0x07E0, low is 5 and top
  // is 63, so a channel value of 32 gives 32 * 255 / 63 = 129.
  unsigned long top = mask >> low;
  return static_cast<D3DCOLOR>(((pixel & mask) >> low) * 255 / top) << shift;
}

// An X11 window's connection and id, with Xlib's entry points: SDL loads Xlib
// itself at run time, and the layer does not link it. Open() is false for a
// window that is no X11 window.
class X11Window {
 public:
  explicit X11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller has, so it must be
    // set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display = info.info.x11.display;
    id = info.info.x11.window;
    // RTLD_NOLOAD yields a handle only if the library is already loaded. It still adds a
    // reference, which the destructor gives back.
    xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  }
  ~X11Window() {
    if (xlib != nullptr) dlclose(xlib);
  }
  // A copy would close the same handle twice.
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  bool Open() const { return xlib != nullptr; }
  // NULL when Xlib lacks it.
  template <class Function>
  Function Find(const char* name) const {
    // Needs Open() to be true. The cast is unchecked, so Function must match the real signature of
    // the named function.
    return reinterpret_cast<Function>(dlsym(xlib, name));
  }

  // SDL owns the connection, so it is not closed here.
  Display* display = nullptr;
  Window id = 0;

 private:
  void* xlib = nullptr;
};

}  // namespace

bool ReadX11WindowSize(SDL_Window* window, int* width, int* height) {
  X11Window x11(window);
  if (!x11.Open()) return false;
  auto getGeometry = x11.Find<GetGeometry>("XGetGeometry");
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int windowWidth = 0;
  unsigned int windowHeight = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (getGeometry == nullptr ||
      getGeometry(x11.display, x11.id, &root, &x, &y, &windowWidth, &windowHeight, &border, &depth) == 0) {
    return false;
  }
  *width = static_cast<int>(windowWidth);
  *height = static_cast<int>(windowHeight);
  return true;
}

bool ReadX11WindowPixels(SDL_Window* window, int x, int y, int width, int height, std::vector<D3DCOLOR>* out) {
  X11Window x11(window);
  if (!x11.Open()) return false;
  auto getImage = x11.Find<GetImage>("XGetImage");
  auto sync = x11.Find<Sync>("XSync");
  if (getImage == nullptr || sync == nullptr) return false;
  // False keeps the events waiting in the queue, which SDL still has to read.
  sync(x11.display, False);
  XImage* image =
      getImage(x11.display, x11.id, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), ~0ul, ZPixmap);
  if (image == nullptr) return false;
  // Widening the width first makes the multiplication run in size_t and not in int.
  out->resize(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      // The image's own get_pixel deals with its depth and byte order, and needs no further Xlib
      // lookup. Alpha is set to 255 whatever the window's pixel holds.
      unsigned long pixel = image->f.get_pixel(image, column, row);
      (*out)[static_cast<size_t>(row) * width + column] = 0xFF000000u | Channel(pixel, image->red_mask, 16) |
                                                          Channel(pixel, image->green_mask, 8) |
                                                          Channel(pixel, image->blue_mask, 0);
    }
  }
  // Frees the pixel data along with the structure, so it comes after the last use of the masks.
  image->f.destroy_image(image);
  return true;
}
