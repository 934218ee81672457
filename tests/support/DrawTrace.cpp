/*
 * Rebuilds the state behind each draw by folding the device's call log over a snapshot in start.
 * StateAt and Draws replay from that snapshot each time and cache nothing, so they see whatever
 * the log holds at that moment. Emptying the log in the middle of a trace loses the changes
 * recorded in it, while start stays as it was.
 */
#include "support/DrawTrace.h"

using d3d9test::Call;
using d3d9test::CallRecord;

namespace {

bool IsDraw(Call call) {
  return call == Call::DrawPrimitive || call == Call::DrawIndexedPrimitive || call == Call::Clear;
}

// What one successful state call changes; a failed one changes nothing.
void Apply(const CallRecord& record, DrawTrace::State* state) {
  if (FAILED(record.result)) return;
  const std::vector<uint64_t>& args = record.args;
  switch (record.call) {
    case Call::SetRenderState:
      // Entries outside the tracked range are dropped, here and for textures, because the index
      // goes straight into a fixed array.
      if (args[0] < DrawTrace::kRenderStates) state->renderStates[args[0]] = static_cast<DWORD>(args[1]);
      break;
    case Call::SetTexture:
      if (args[0] < DrawTrace::kTextureStages) state->textures[args[0]] = args[1];
      break;
    case Call::SetStreamSource:
      if (args[0] == 0) state->streamSource = args[1];
      break;
    case Call::SetIndices:
      state->indices = args[0];
      break;
    case Call::SetFVF:
      state->fvf = static_cast<DWORD>(args[0]);
      break;
    case Call::SetMaterial:
      state->material = args[0];
      break;
    case Call::SetTransform:
      if (args[0] == D3DTS_WORLD) state->world = args[1];
      break;
    default:
      break;
  }
}

}  // namespace

DrawTrace::DrawTrace(IDirect3DDevice9* device) {
  for (size_t i = 0; i < kRenderStates; ++i) {
    start.renderStates[i] = d3d9test::GetRenderState(device, static_cast<D3DRENDERSTATETYPE>(i));
  }
  for (DWORD stage = 0; stage < kTextureStages; ++stage)
    start.textures[stage] = Address(d3d9test::GetTexture(device, stage));
  start.streamSource = Address(d3d9test::GetStreamSource(device, 0, nullptr));
  start.indices = Address(d3d9test::GetIndices(device));
  start.fvf = d3d9test::GetFVF(device);
  // The log is emptied only after the snapshot is complete, so replay starts from exactly the
  // state that was read.
  d3d9test::ClearCallLog();
  d3d9test::EnableCallLog(true);
}

DrawTrace::State DrawTrace::StateAt(size_t position) const {
  const std::vector<CallRecord>& log = d3d9test::GetCallLog();
  State state = start;
  // A position past the end of the log gives the state after its last entry.
  for (size_t i = 0; i < position && i < log.size(); ++i) Apply(log[i], &state);
  return state;
}

std::vector<DrawTrace::Draw> DrawTrace::Draws() const {
  const std::vector<CallRecord>& log = d3d9test::GetCallLog();
  std::vector<Draw> draws;
  State state = start;
  for (size_t i = 0; i < log.size(); ++i) {
    // The state is copied before the entry itself is applied: in a log of SetTexture,
    // DrawPrimitive, SetTexture, the draw has position 1 and carries the first texture.
    if (IsDraw(log[i].call)) draws.push_back({log[i], i, state});
    Apply(log[i], &state);
  }
  return draws;
}

std::vector<DrawTrace::Draw> DrawTrace::Draws(Call call) const {
  std::vector<Draw> draws;
  for (const Draw& draw : Draws()) {
    if (draw.Is(call)) draws.push_back(draw);
  }
  return draws;
}
