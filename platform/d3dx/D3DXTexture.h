// Textures from image files: BMP, JPEG, TGA, PNG, DDS and PPM.
#pragma once

#include "platform/d3d9/Direct3D9.h"

// Width, height and mip levels: take them from the file.
constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_MIRROR_U = 0x00010000u;
constexpr DWORD D3DX_FILTER_MIRROR_V = 0x00020000u;
constexpr DWORD D3DX_FILTER_MIRROR_W = 0x00040000u;
constexpr DWORD D3DX_FILTER_MIRROR = 0x00070000u;
constexpr DWORD D3DX_FILTER_DITHER = 0x00080000u;

enum D3DXIMAGE_FILEFORMAT : uint32_t {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
};

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

// Loads the file into a new texture of one level; its rows run top row first,
// so v = 0 is the image's top.
// - width, height: 0, D3DX_DEFAULT, D3DX_DEFAULT_NONPOW2 or D3DX_FROM_FILE keep
//   the file's size (sides that are not powers of two stay as they are);
//   other values scale the image, by nearest texel for D3DX_FILTER_NONE and
//   D3DX_FILTER_POINT, bilinearly otherwise.
// - mipLevels, mipFilter: only level 0 is made, whatever is asked.
// - format: A8R8G8B8 or X8R8G8B8; D3DFMT_UNKNOWN (and any other format)
//   picks A8R8G8B8 for files with alpha or with a colour key, else X8R8G8B8.
// - colorKey: when not 0, texels equal to this ARGB value (alpha 0xFF for
//   files without alpha) become transparent black.
// - srcInfo receives the file's size and kind when not NULL; palette is unused.
// A missing, unreadable or undecodable file gives D3DXERR_INVALIDDATA. Only a
// regular file is read, and only when it is not larger than any image can be
// (kMaxImageFileBytes); anything else, and a read error, is reported on the
// debugger output. A NULL device, file name or output gives D3DERR_INVALIDCALL;
// memory that runs out gives E_OUTOFMEMORY; a failing device call gives its
// result. *texture is written only on success.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture);

// The same with every choice at its default, in the managed pool.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* srcFile, IDirect3DTexture9** texture);
