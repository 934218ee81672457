// The DirectInput 8 surface the input manager is written against: immediate
// mode keyboard, mouse and game controller devices. DirectInput8Create picks
// the SDL2 backend, or the one a test installed (SetInputBackendSource).
#pragma once

#include "platform/base/WinTypes.h"

// 16 bytes, compared field by field below. It identifies interfaces, the two system devices and
// single controllers alike.
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
// References, so a GUID is passed without copying and there is no null to handle.
typedef const GUID& REFGUID;
typedef const GUID& REFIID;

inline bool operator==(const GUID& a, const GUID& b) {
  // The three integer fields are compared first, so most differing GUIDs never reach the byte
  // loop.
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// The only interface identifier DirectInput8Create accepts.
extern const GUID IID_IDirectInput8A;
// CreateDevice recognises the keyboard and mouse by these two values and treats any other GUID as
// a controller.
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;

// DirectInput8Create wants this exact value; a lower or higher one gets its own error code.
constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
// SetCooperativeLevel needs exactly one of the exclusive pair and one of the foreground pair: 0x1
// | 0x4 = 0x5 is accepted, 0x1 | 0x2 = 0x3 is not.
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
// The device is given up when its window is no longer in front, and Acquire is denied until the
// window is back.
constexpr DWORD DISCL_FOREGROUND = 0x4;
// Keeps the device acquired whichever window is in front.
constexpr DWORD DISCL_BACKGROUND = 0x8;

// Device enumeration.
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
// The one flag EnumDevices tolerates; any other bit gives DIERR_INVALIDPARAM.
constexpr DWORD DIEDFL_ATTACHEDONLY = 1;
// Returned by an enumeration callback. Only zero stops the listing, so any other value continues
// it.
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;

// The data formats: a record size and whether its axes are relative.
constexpr DWORD DIDF_ABSAXIS = 0x1;
constexpr DWORD DIDF_RELAXIS = 0x2;

// SetDataFormat compares only dwDataSize with the record of the device's kind; the other two
// fields are not examined there.
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  // Bytes in one record: 256 for the keyboard, 16 for the mouse and 80 for a controller.
  // GetDeviceState must be given the same size.
  DWORD dwDataSize;
};

extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick;

// Axes are movement since the previous read, not a position, because reading restarts relative
// data from zero.
struct DIMOUSESTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  BYTE rgbButtons[4];
};

// Its layout is what callers read straight from the buffer, so fields may not be reordered or
// resized.
struct DIJOYSTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  LONG lRx;
  LONG lRy;
  LONG lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];
  BYTE rgbButtons[32];
};

// Three 4-byte axes and four button bytes. The check fails to compile if LONG is not 32 bits wide.
static_assert(sizeof(DIMOUSESTATE) == 16, "DIMOUSESTATE is 16 bytes");
// Six axes take 24 bytes, sliders 8, hats 16 and buttons 32.
static_assert(sizeof(DIJOYSTATE) == 80, "DIJOYSTATE is 80 bytes");

// Counts the closing zero, so a name has at most 259 characters.
constexpr DWORD kMaxPath = 260;

struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  // Pass this to CreateDevice to open the controller that was listed.
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  char tszInstanceName[kMaxPath];
  char tszProductName[kMaxPath];
};

// Called once for each controller; context is the pointer given to EnumDevices, handed back
// unchanged.
typedef BOOL (*LPDIENUMDEVICESCALLBACKA)(const DIDEVICEINSTANCEA* instance, void* context);

// Call order matters: SetDataFormat must succeed before Acquire, and Acquire before
// GetDeviceState. The format and cooperative level cannot change while the device is acquired.
class IDirectInputDevice8A {
 public:
  virtual DWORD AddRef() = 0;
  // Returns the remaining count; at 0 the object is gone and the pointer must not be used again.
  virtual DWORD Release() = 0;
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // DI_NOEFFECT means the device was already acquired. After DIERR_INPUTLOST, call this again to
  // resume.
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // Refreshes a controller's data before GetDeviceState; keyboard and mouse answer DI_NOEFFECT
  // when acquired.
  virtual HRESULT Poll() = 0;
  // size must equal the record size of the device's kind, and data must have room for it.
  virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;

 protected:
  ~IDirectInputDevice8A() = default;  // only Release destroys a device
};

class IDirectInput8A {
 public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;
  // outer must be null. On success the caller owns one reference to the device.
  virtual HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8A** device, void* outer) = 0;
  virtual HRESULT EnumDevices(DWORD deviceType, LPDIENUMDEVICESCALLBACKA callback, void* context, DWORD flags) = 0;

 protected:
  // Protected, so deleting through the interface does not compile and Release must be used.
  ~IDirectInput8A() = default;
};

typedef IDirectInput8A* LPDIRECTINPUT8A;
typedef IDirectInputDevice8A* LPDIRECTINPUTDEVICE8A;

// out receives an IDirectInput8A with one reference owned by the caller; outer must be null.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, void** out, void* outer);

// Key codes: positions on a US keyboard.
constexpr BYTE DIK_ESCAPE = 0x01;
constexpr BYTE DIK_1 = 0x02;
constexpr BYTE DIK_2 = 0x03;
constexpr BYTE DIK_3 = 0x04;
constexpr BYTE DIK_4 = 0x05;
constexpr BYTE DIK_5 = 0x06;
constexpr BYTE DIK_6 = 0x07;
constexpr BYTE DIK_7 = 0x08;
constexpr BYTE DIK_8 = 0x09;
constexpr BYTE DIK_9 = 0x0A;
constexpr BYTE DIK_0 = 0x0B;
constexpr BYTE DIK_MINUS = 0x0C;
constexpr BYTE DIK_EQUALS = 0x0D;
constexpr BYTE DIK_BACK = 0x0E;
constexpr BYTE DIK_TAB = 0x0F;
constexpr BYTE DIK_Q = 0x10;
constexpr BYTE DIK_W = 0x11;
constexpr BYTE DIK_E = 0x12;
constexpr BYTE DIK_R = 0x13;
constexpr BYTE DIK_T = 0x14;
constexpr BYTE DIK_Y = 0x15;
constexpr BYTE DIK_U = 0x16;
constexpr BYTE DIK_I = 0x17;
constexpr BYTE DIK_O = 0x18;
constexpr BYTE DIK_P = 0x19;
constexpr BYTE DIK_LBRACKET = 0x1A;
constexpr BYTE DIK_RBRACKET = 0x1B;
constexpr BYTE DIK_RETURN = 0x1C;
constexpr BYTE DIK_LCONTROL = 0x1D;
constexpr BYTE DIK_A = 0x1E;
constexpr BYTE DIK_S = 0x1F;
constexpr BYTE DIK_D = 0x20;
constexpr BYTE DIK_F = 0x21;
constexpr BYTE DIK_G = 0x22;
constexpr BYTE DIK_H = 0x23;
constexpr BYTE DIK_J = 0x24;
constexpr BYTE DIK_K = 0x25;
constexpr BYTE DIK_L = 0x26;
constexpr BYTE DIK_SEMICOLON = 0x27;
constexpr BYTE DIK_APOSTROPHE = 0x28;
constexpr BYTE DIK_GRAVE = 0x29;
constexpr BYTE DIK_LSHIFT = 0x2A;
constexpr BYTE DIK_BACKSLASH = 0x2B;
constexpr BYTE DIK_Z = 0x2C;
constexpr BYTE DIK_X = 0x2D;
constexpr BYTE DIK_C = 0x2E;
constexpr BYTE DIK_V = 0x2F;
constexpr BYTE DIK_B = 0x30;
constexpr BYTE DIK_N = 0x31;
constexpr BYTE DIK_M = 0x32;
constexpr BYTE DIK_COMMA = 0x33;
constexpr BYTE DIK_PERIOD = 0x34;
constexpr BYTE DIK_SLASH = 0x35;
constexpr BYTE DIK_RSHIFT = 0x36;
constexpr BYTE DIK_MULTIPLY = 0x37;
constexpr BYTE DIK_LMENU = 0x38;
constexpr BYTE DIK_SPACE = 0x39;
constexpr BYTE DIK_CAPITAL = 0x3A;
constexpr BYTE DIK_F1 = 0x3B;
constexpr BYTE DIK_F2 = 0x3C;
constexpr BYTE DIK_F3 = 0x3D;
constexpr BYTE DIK_F4 = 0x3E;
constexpr BYTE DIK_F5 = 0x3F;
constexpr BYTE DIK_F6 = 0x40;
constexpr BYTE DIK_F7 = 0x41;
constexpr BYTE DIK_F8 = 0x42;
constexpr BYTE DIK_F9 = 0x43;
constexpr BYTE DIK_F10 = 0x44;
constexpr BYTE DIK_NUMLOCK = 0x45;
constexpr BYTE DIK_SCROLL = 0x46;
constexpr BYTE DIK_NUMPAD7 = 0x47;
constexpr BYTE DIK_NUMPAD8 = 0x48;
constexpr BYTE DIK_NUMPAD9 = 0x49;
constexpr BYTE DIK_SUBTRACT = 0x4A;
constexpr BYTE DIK_NUMPAD4 = 0x4B;
constexpr BYTE DIK_NUMPAD5 = 0x4C;
constexpr BYTE DIK_NUMPAD6 = 0x4D;
constexpr BYTE DIK_ADD = 0x4E;
constexpr BYTE DIK_NUMPAD1 = 0x4F;
constexpr BYTE DIK_NUMPAD2 = 0x50;
constexpr BYTE DIK_NUMPAD3 = 0x51;
constexpr BYTE DIK_NUMPAD0 = 0x52;
constexpr BYTE DIK_DECIMAL = 0x53;
constexpr BYTE DIK_OEM_102 = 0x56;
constexpr BYTE DIK_F11 = 0x57;
constexpr BYTE DIK_F12 = 0x58;
constexpr BYTE DIK_F13 = 0x64;
constexpr BYTE DIK_F14 = 0x65;
constexpr BYTE DIK_F15 = 0x66;
constexpr BYTE DIK_NUMPADEQUALS = 0x8D;
// From here many codes are the code of a related key plus 0x80: Enter 0x1C gives 0x9C, left
// Control 0x1D gives 0x9D, and numpad 7 at 0x47 gives Home at 0xC7.
constexpr BYTE DIK_NUMPADENTER = 0x9C;
constexpr BYTE DIK_RCONTROL = 0x9D;
constexpr BYTE DIK_DIVIDE = 0xB5;
constexpr BYTE DIK_SYSRQ = 0xB7;
constexpr BYTE DIK_RMENU = 0xB8;
constexpr BYTE DIK_PAUSE = 0xC5;
constexpr BYTE DIK_HOME = 0xC7;
constexpr BYTE DIK_UP = 0xC8;
constexpr BYTE DIK_PRIOR = 0xC9;
constexpr BYTE DIK_LEFT = 0xCB;
constexpr BYTE DIK_RIGHT = 0xCD;
constexpr BYTE DIK_END = 0xCF;
constexpr BYTE DIK_DOWN = 0xD0;
constexpr BYTE DIK_NEXT = 0xD1;
constexpr BYTE DIK_INSERT = 0xD2;
constexpr BYTE DIK_DELETE = 0xD3;
constexpr BYTE DIK_LWIN = 0xDB;
constexpr BYTE DIK_RWIN = 0xDC;
constexpr BYTE DIK_APPS = 0xDD;
