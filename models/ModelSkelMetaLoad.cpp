// Loading a Cal3D model: the description file and its reading stage.
#include <cstdlib>

#include "core/File.h"
#include "models/Cal3DScratch.h"
#include "models/ModelSkelMeta.h"

namespace {

constexpr char kLogSource[] = "modelcal3d";
constexpr int kLineBufferSize = 256;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

}  // namespace

HRESULT ModelSkelMeta::LoadCal3D(const String& fileName, IGraphics* graphics) {
  LogScope scope(nullptr, "ModelSkelMeta::LoadCal3D()");
  if (graphics == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  // Stored before the file is opened, so that the messages below and the destructor's entry can
  // name the model even when loading fails.
  type = "cal3d";
  file = fileName;

  File description;
  if (scope.CheckResult("-", TS_AT, description.Open(file, "rb")) < 0) return TSE_SUBFUNCTION;

  // Cal3D models stand on the z axis and face the other way: a file point
  // (x, y, z) becomes (-x, z, y).
  D3DXMATRIX turn;
  D3DXMatrixRotationX(&initialMatrix, -kHalfPi);
  D3DXMatrixRotationY(&turn, kPi);
  // D3DX multiplies row vectors, so the turn about x applies first: (1, 2, 3) becomes (1, 3, -2),
  // and the half turn about y then gives (-1, 3, 2).
  D3DXMatrixMultiply(&initialMatrix, &initialMatrix, &turn);

  Cal3DScratch scratch;
  HRESULT hr = ReadDescription(scope, description.GetStream(), &scratch);
  description.Close();
  if (hr < 0) return scope.Fail(String("Error while loading the Model ").Append(file), TS_AT, hr);
  hr = PackArrays(scope, &scratch);
  if (hr < 0) return scope.Fail(String("Error while packing the Model ").Append(file), TS_AT, hr);
  return CreateResources(scope, &scratch, graphics);
}

// Applies one "key = value" line after another, in file order: a path counts only for the names
// below it, and the first failure ends the reading.
HRESULT ModelSkelMeta::ReadDescription(LogScope& scope, FILE* stream, Cal3DScratch* scratch) {
  const String blanks(" \t");
  const String keyEnd(" =\t\n\r");
  const String lineEnd("\n\r");
  auto syntaxError = [&](const char* what) {
    String text(file);
    text.Append("(").AppendNumber(scratch->lineNumber).Append(") : Invalid syntax ").Append(what);
    scope.Log(LogType::Error, text, TS_AT);
    return E_FAIL;
  };
  auto listFailure = [&](HRESULT hr) {
    if (hr < 0) scope.CheckResult("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
    return hr;
  };

  // The number advances in the loop header so that the lines skipped by continue are counted too.
  for (; !std::feof(stream); ++scratch->lineNumber) {
    char buffer[kLineBufferSize];
    // fgets takes at most 255 characters, so a line with its break must fit in that to be parsed
    // as one.
    if (std::fgets(buffer, sizeof buffer, stream) == nullptr) {
      // A stream that fails (a directory, an I/O error) never reaches its
      // end: reading on would loop for ever.
      if (std::ferror(stream)) {
        String text(file);
        text.Append("(").AppendNumber(scratch->lineNumber).Append(") : Read error");
        scope.Log(LogType::Error, text, TS_AT);
        return E_FAIL;
      }
      // The end of the file with nothing more to read: the empty text passes as a blank line, and
      // the loop test then stops.
      buffer[0] = 0;
    }
    const String line(buffer);

    const int keyStart = line.FindFirstNotOf(blanks, 0);
    // The stream is binary, so a blank line can start with a carriage return.
    if (keyStart < 0 || line.GetText()[keyStart] == '\n' || line.GetText()[keyStart] == '\r' ||
        line.GetText()[keyStart] == '#') {
      continue;
    }
    const int keyStop = line.FindFirstOf(keyEnd, static_cast<unsigned>(keyStart));
    if (keyStop < 0) return syntaxError("(Key)");
    // For "  mesh = body.cmf" the key spans 2 to 6, the "=" is at 7 and the value starts at 9.
    const String key = line.SubString(static_cast<unsigned>(keyStart), static_cast<unsigned>(keyStop));
    const int equals = line.FindFirstNotOf(blanks, static_cast<unsigned>(keyStop));
    if (equals < 0 || line.GetText()[equals] != '=') return syntaxError("('=')");
    // Nothing but blanks after the "=" at the end of the file leaves -1 here,
    // which as unsigned lies past the end and gives an empty value.
    const unsigned valueStart = static_cast<unsigned>(line.FindFirstNotOf(blanks, static_cast<unsigned>(equals) + 1));
    const String value = line.SubString(valueStart, static_cast<unsigned>(line.FindFirstOf(lineEnd, valueStart)));
    // Plain joining, so a path must bring its own trailing separator: "models/" and "body.cmf"
    // give "models/body.cmf".
    const String name = scratch->currentPath + value;

    HRESULT hr = S_OK;
    if (key == "scale") {
      const float factor = static_cast<float>(std::atof(value.GetText()));
      D3DXMATRIX scaling;
      D3DXMatrixScaling(&scaling, factor, factor, factor);
      // Scales accumulate: 2 and then 0.5 leave the size as it was.
      D3DXMatrixMultiply(&initialMatrix, &initialMatrix, &scaling);
    } else if (key == "path") {
      scratch->currentPath = value;
    } else if (key == "skeleton") {
      if (boneCount != 0) {
        scope.Log(LogType::Warning, "Many skeletons in the config file, only take the first", TS_AT);
      } else {
        hr = LoadCal3DSkeleton(name, &bones, &boneCount);
      }
    } else if (key == "animation") {
      std::unique_ptr<SkelAnimation> animation(new (std::nothrow) SkelAnimation());
      // After a failed allocation the loader gets null and refuses it with E_INVALIDARG; the
      // material branch relies on the same check.
      hr = LoadCal3DAnimation(name, animation.get());
      if (hr >= 0) hr = listFailure(scratch->AddAnimation(animation.release()));
    } else if (key == "mesh") {
      uint32_t subMeshCount = 0;
      std::unique_ptr<Cal3DSubmesh[]> subMeshes;
      hr = LoadCal3DMesh(name, &subMeshCount, &subMeshes);
      for (uint32_t i = 0; hr >= 0 && i < subMeshCount; ++i) {
        // Each submesh gets a heap record of its own, because PackArrays reorders the list by
        // exchanging pointers and deletes the records one by one.
        Cal3DSubmesh* subMesh = new (std::nothrow) Cal3DSubmesh(std::move(subMeshes[i]));
        hr = listFailure(subMesh ? scratch->AddSubMesh(subMesh) : E_OUTOFMEMORY);
      }
      // Counts mesh files, not submeshes; CreateResources logs both.
      if (hr >= 0) ++scratch->meshCount;
    } else if (key == "material") {
      std::unique_ptr<SkelMaterial> material(new (std::nothrow) SkelMaterial());
      hr = LoadCal3DMaterial(name, scratch->currentPath, material.get());
      if (hr >= 0) hr = listFailure(scratch->AddMaterial(material.release()));
    } else {
      return syntaxError("(Unknow) !");
    }
    if (hr < 0) return hr;
  }
  return S_OK;
}
