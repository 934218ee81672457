// Helpers shared by the Cal3D reader and loader tests.
#pragma once

#include <memory>
#include <string>

#include "models/ModelSkelMeta.h"
#include "support/Cal3DWriter.h"

inline String Save(const std::string& name, const cal3d::Bytes& bytes) {
  cal3d::SaveFile(name, bytes);
  return String(name.c_str());
}

inline cal3d::Bytes Truncated(const cal3d::Bytes& bytes, size_t length) {
  return cal3d::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// The meta is destroyed only through its Release.
struct MetaRelease {
  void operator()(ModelSkelMeta* meta) const { meta->Release(); }
};
using MetaPtr = std::unique_ptr<ModelSkelMeta, MetaRelease>;
inline MetaPtr NewMeta() { return MetaPtr(new ModelSkelMeta()); }

// The message of an Error or Warning entry, as it stands between its quotes.
inline std::string ErrorText(const std::string& message) { return "Error : \"" + message + "\""; }
inline std::string WarningText(const std::string& message) { return "Warning : \"" + message + "\""; }
