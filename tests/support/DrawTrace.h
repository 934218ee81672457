// The draws a device was asked for, each with the state in force when it was
// made: replayed from the device's call log over the state the device had when
// the trace began. A test checks what each draw used, and the order of the
// draws where that is the point, without pinning the order of the calls that
// set the state or how many there were. A trace does not follow a Reset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d9/D3D9TestControl.h"

class DrawTrace {
 public:
  static constexpr size_t kRenderStates = 256;
  static constexpr size_t kTextureStages = 8;

  // What a draw uses, as far as the call log tells it. Records given by
  // address (materials, matrices) are known by their address only.
  struct State {
    std::array<DWORD, kRenderStates> renderStates{};
    std::array<uint64_t, kTextureStages> textures{};
    uint64_t streamSource = 0;  // stream 0's buffer
    uint64_t indices = 0;
    DWORD fvf = 0;
    uint64_t material = 0;  // given to the last SetMaterial; 0 while the trace has seen none
    uint64_t world = 0;     // the same for SetTransform(D3DTS_WORLD)

    DWORD RenderState(D3DRENDERSTATETYPE state) const { return renderStates[state]; }
  };

  // One DrawPrimitive, DrawIndexedPrimitive or Clear, failed ones included.
  struct Draw {
    d3d9test::CallRecord record;
    size_t position;  // in the call log
    State state;      // in force when it was made

    bool Is(d3d9test::Call call) const { return record.call == call; }
  };

  // Takes the device's state, then empties the call log and switches it on.
  explicit DrawTrace(IDirect3DDevice9* device);

  // The state in force before the call log's entry `position`.
  State StateAt(size_t position) const;
  // Every draw and clear in the log so far, in order.
  std::vector<Draw> Draws() const;
  // Only those of one call.
  std::vector<Draw> Draws(d3d9test::Call call) const;

 private:
  State start;
};

// A pointer as the call log gives it.
inline uint64_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }
