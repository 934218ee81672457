/*
 * Checks the text the error lookup returns for each listed HRESULT, including a code it does not
 * know.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/ErrorNames.h"

namespace {

TEST(ErrorNamesTest, NamesEveryCodeTheEngineLogs) {
  struct Case {
    HRESULT code;
    const char* name;
  };
  // Some DirectInput codes are aliases of general ones: DIERR_INVALIDPARAM equals E_INVALIDARG and
  // DIERR_OTHERAPPHASPRIO equals E_ACCESSDENIED, so only the general name can come back. An
  // unlisted code yields a string, not null.
  const Case cases[] = {
      {E_FAIL, "E_FAIL"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {DIERR_INVALIDPARAM, "E_INVALIDARG"},
      {DIERR_OTHERAPPHASPRIO, "E_ACCESSDENIED"},
      {DIERR_INPUTLOST, "DIERR_INPUTLOST"},
      {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED"},
      {DIERR_UNPLUGGED, "DIERR_UNPLUGGED"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
      {TSE_SUBFUNCTION, "TSE_SUBFUNCTION"},
      {MakeHResult(0x80001234u), "Unknown"},
  };
  for (const Case& c : cases) EXPECT_STREQ(DXGetErrorString9(c.code), c.name);
}

}  // namespace
