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
  if (mask == 0) return 0;
  int low = 0;
  while (((mask >> low) & 1) == 0) ++low;
  unsigned long top = mask >> low;
  return static_cast<D3DCOLOR>(((pixel & mask) >> low) * 255 / top) << shift;
}

}  // namespace

bool ReadX11WindowSize(SDL_Window* window, int* width, int* height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return false;
  auto getGeometry = reinterpret_cast<GetGeometry>(dlsym(xlib, "XGetGeometry"));
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int windowWidth = 0;
  unsigned int windowHeight = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  bool read = getGeometry != nullptr && getGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y,
                                                    &windowWidth, &windowHeight, &border, &depth) != 0;
  dlclose(xlib);
  if (!read) return false;
  *width = static_cast<int>(windowWidth);
  *height = static_cast<int>(windowHeight);
  return true;
}

bool ReadX11WindowPixels(SDL_Window* window, int x, int y, int width, int height, std::vector<D3DCOLOR>* out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // SDL loads Xlib itself at run time; the layer does not link it.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return false;
  auto getImage = reinterpret_cast<GetImage>(dlsym(xlib, "XGetImage"));
  auto sync = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
  XImage* image = nullptr;
  if (getImage != nullptr && sync != nullptr) {
    sync(info.info.x11.display, False);
    image = getImage(info.info.x11.display, info.info.x11.window, x, y, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), ~0ul, ZPixmap);
  }
  dlclose(xlib);
  if (image == nullptr) return false;
  out->resize(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      unsigned long pixel = image->f.get_pixel(image, column, row);
      (*out)[static_cast<size_t>(row) * width + column] = 0xFF000000u | Channel(pixel, image->red_mask, 16) |
                                                          Channel(pixel, image->green_mask, 8) |
                                                          Channel(pixel, image->blue_mask, 0);
    }
  }
  image->f.destroy_image(image);
  return true;
}
