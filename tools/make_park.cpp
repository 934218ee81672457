// Writes the sample's park scene: park.3ds and the texture it names, into the
// directory given as the only argument.
//
// The scene is Y up around the origin, sized for a camera at (0, 300, -400)
// looking at (0, 50, 0) and a light circling at radius 150, height 150: a
// subdivided ground slab and shadow casters within about 200 of the centre.
// Every part is a closed convex solid that shares its vertices between its
// faces, since shadow volumes find neighbours by index. Outward faces are
// counter-clockwise on screen in the engine's left-handed view, so the face
// normal (P2 - P1) x (P1 - P0) that the loader computes points outward; that
// is checked for every face before anything is written.
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Vec {
  float x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr float kPi = 3.14159265358979f;

struct Triangle {
  unsigned a, b, c;
};

// One closed convex solid; its centre lies inside it.
struct Solid {
  std::vector<Vec> points;
  std::vector<Triangle> faces;
  Vec centre;
};

// The loader's face normal.
Vec FaceNormal(const Solid& s, const Triangle& t) {
  const Vec p0 = s.points[t.a], p1 = s.points[t.b], p2 = s.points[t.c];
  return Cross(p2 - p1, p1 - p0);
}

// Adds the triangle (a, b, c) as seen from outside, counter-clockwise on screen.
void Add(Solid& s, unsigned a, unsigned b, unsigned c) { s.faces.push_back({a, b, c}); }
// A quad a, b, c, d counter-clockwise as seen from outside.
void AddQuad(Solid& s, unsigned a, unsigned b, unsigned c, unsigned d) {
  Add(s, a, b, c);
  Add(s, a, c, d);
}

// Corner i of a box has x, y, z at max where bit 0, 1, 2 of i is set.
Solid Box(Vec min, Vec max) {
  Solid s;
  for (int i = 0; i < 8; ++i) {
    s.points.push_back({(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z});
  }
  s.centre = (min + max) * 0.5f;
  AddQuad(s, 0, 1, 3, 2);  // z = min
  AddQuad(s, 4, 6, 7, 5);  // z = max
  AddQuad(s, 0, 2, 6, 4);  // x = min
  AddQuad(s, 1, 5, 7, 3);  // x = max
  AddQuad(s, 0, 4, 5, 1);  // y = min
  AddQuad(s, 2, 3, 7, 6);  // y = max
  return s;
}

// An upright cylinder of the given sides, from base up by height.
Solid Cylinder(Vec base, float radius, float height, unsigned sides) {
  Solid s;
  for (unsigned i = 0; i < sides; ++i) {
    const float angle = 2 * kPi * i / sides;
    const Vec offset{radius * std::cos(angle), 0, radius * std::sin(angle)};
    s.points.push_back(base + offset);
    s.points.push_back(base + offset + Vec{0, height, 0});
  }
  const unsigned bottom = static_cast<unsigned>(s.points.size());
  s.points.push_back(base);
  s.points.push_back(base + Vec{0, height, 0});
  s.centre = base + Vec{0, height / 2, 0};
  for (unsigned i = 0; i < sides; ++i) {
    const unsigned j = (i + 1) % sides;
    AddQuad(s, 2 * i, 2 * j, 2 * j + 1, 2 * i + 1);
    Add(s, bottom, 2 * j, 2 * i);
    Add(s, bottom + 1, 2 * i + 1, 2 * j + 1);
  }
  return s;
}

// A sphere of rings x segments with one vertex at each pole.
Solid Sphere(Vec centre, Vec radii, unsigned rings, unsigned segments) {
  Solid s;
  s.centre = centre;
  s.points.push_back(centre + Vec{0, -radii.y, 0});
  for (unsigned r = 1; r < rings; ++r) {
    const float polar = kPi * r / rings;
    for (unsigned i = 0; i < segments; ++i) {
      const float angle = 2 * kPi * i / segments;
      s.points.push_back(centre + Vec{radii.x * std::sin(polar) * std::cos(angle), -radii.y * std::cos(polar),
                                      radii.z * std::sin(polar) * std::sin(angle)});
    }
  }
  const unsigned top = static_cast<unsigned>(s.points.size());
  s.points.push_back(centre + Vec{0, radii.y, 0});
  auto ring = [&](unsigned r, unsigned i) { return 1 + (r - 1) * segments + i % segments; };
  for (unsigned i = 0; i < segments; ++i) {
    Add(s, 0, ring(1, i + 1), ring(1, i));
    for (unsigned r = 1; r + 1 < rings; ++r) AddQuad(s, ring(r, i), ring(r, i + 1), ring(r + 1, i + 1), ring(r + 1, i));
    Add(s, top, ring(rings - 1, i), ring(rings - 1, i + 1));
  }
  return s;
}

// The ground: a slab whose top is a cells x cells grid at y = 0, closed by
// side walls between the top's rim and a bottom rim, and a bottom fan.
Solid Ground(float size, float depth, unsigned cells) {
  Solid s;
  const float half = size / 2;
  auto grid = [&](unsigned i, unsigned k) { return k * (cells + 1) + i; };
  for (unsigned k = 0; k <= cells; ++k)
    for (unsigned i = 0; i <= cells; ++i) s.points.push_back({-half + size * i / cells, 0, -half + size * k / cells});
  for (unsigned k = 0; k < cells; ++k)
    for (unsigned i = 0; i < cells; ++i) AddQuad(s, grid(i, k), grid(i + 1, k), grid(i + 1, k + 1), grid(i, k + 1));
  // The top's rim, walked with angles growing from +x towards +z as in Cylinder.
  std::vector<unsigned> rim;
  for (unsigned i = 0; i < cells; ++i) rim.push_back(grid(cells - i, 0));
  for (unsigned k = 0; k < cells; ++k) rim.push_back(grid(0, k));
  for (unsigned i = 0; i < cells; ++i) rim.push_back(grid(i, cells));
  for (unsigned k = cells; k > 0; --k) rim.push_back(grid(cells, k));
  std::reverse(rim.begin(), rim.end());
  const unsigned bottomRim = static_cast<unsigned>(s.points.size());
  for (unsigned v : rim) s.points.push_back(s.points[v] + Vec{0, -depth, 0});
  const unsigned bottomCentre = static_cast<unsigned>(s.points.size());
  s.points.push_back({0, -depth, 0});
  s.centre = {0, -depth / 2, 0};
  const unsigned n = static_cast<unsigned>(rim.size());
  for (unsigned i = 0; i < n; ++i) {
    const unsigned j = (i + 1) % n;
    AddQuad(s, bottomRim + i, bottomRim + j, rim[j], rim[i]);
    Add(s, bottomCentre, bottomRim + j, bottomRim + i);
  }
  return s;
}

struct Part {
  Solid solid;
  const char* material;
};

struct MeshSpec {
  const char* name;
  std::vector<Part> parts;
};

struct MaterialSpec {
  const char* name;
  Vec diffuse;
  float shininess;
  const char* texture;
};

const char kTextureName[] = "stone.tga";  // fits the loader's 15 characters

// The sample lights the park with a light whose ambient term is 1.0 and whose
// diffuse is 0.7, over a global ambient of 0x50: an ambient colour at about
// 0.3 of the diffuse keeps shadowed ground clearly darker than lit ground,
// and ground facing the light bright without clipping.
constexpr float kAmbientShare = 0.3f;

const MaterialSpec kMaterials[] = {
    {"Grass", {0.36f, 0.66f, 0.24f}, 0.05f, ""},  {"Bark", {0.50f, 0.32f, 0.16f}, 0.05f, ""},
    {"Leaves", {0.18f, 0.55f, 0.20f}, 0.10f, ""}, {"Stone", {0.74f, 0.72f, 0.66f}, 0.20f, kTextureName},
    {"Wood", {0.78f, 0.54f, 0.30f}, 0.15f, ""},
};

std::vector<MeshSpec> Park() {
  std::vector<MeshSpec> meshes;
  meshes.push_back({"Ground", {{Ground(600, 10, 40), "Grass"}}});
  const Vec trees[] = {{-120, 0, 80}, {125, 0, 115}, {-95, 0, -125}, {150, 0, -55}, {-30, 0, 160}};
  int number = 0;
  for (Vec at : trees) {
    static const char* names[] = {"Tree1", "Tree2", "Tree3", "Tree4", "Tree5"};
    const float scale = 1.0f + 0.15f * (number % 3);
    meshes.push_back({names[number++],
                      {{Cylinder(at, 5 * scale, 45 * scale, 10), "Bark"},
                       {Sphere(at + Vec{0, 62 * scale, 0}, Vec{30, 26, 30} * scale, 8, 14), "Leaves"}}});
  }
  auto bench = [](const char* name, Vec at) {
    MeshSpec spec{name, {}};
    spec.parts.push_back({Box(at + Vec{-25, 11, -7}, at + Vec{25, 14, 7}), "Wood"});
    spec.parts.push_back({Box(at + Vec{-25, 14, 5}, at + Vec{25, 30, 8}), "Wood"});
    for (float x : {-21.0f, 18.0f})
      for (float z : {-6.0f, 4.0f}) spec.parts.push_back({Box(at + Vec{x, 0, z}, at + Vec{x + 3, 11, z + 2}), "Wood"});
    return spec;
  };
  meshes.push_back(bench("Bench1", {-40, 0, -40}));
  meshes.push_back(bench("Bench2", {55, 0, 60}));
  meshes.push_back({"Lamp",
                    {{Cylinder({20, 0, -90}, 6, 4, 12), "Stone"},
                     {Cylinder({20, 4, -90}, 2, 86, 8), "Stone"},
                     {Sphere({20, 94, -90}, {7, 7, 7}, 6, 10), "Stone"}}});
  meshes.push_back({"Walls",
                    {{Box({-70, 0, 185}, {70, 18, 193}), "Stone"},
                     {Box({-190, 0, -60}, {-182, 14, 60}), "Stone"},
                     {Box({80, 0, -20}, {100, 20, 0}), "Wood"},
                     {Box({95, 0, 5}, {111, 16, 21}), "Wood"}}});
  return meshes;
}

// Each edge of a closed solid that shares its vertices is walked once in each
// direction, by the two faces that meet there.
bool IsClosed(const Solid& s) {
  std::map<std::pair<unsigned, unsigned>, int> edges;
  for (const Triangle& t : s.faces) {
    const unsigned corners[3] = {t.a, t.b, t.c};
    for (int e = 0; e < 3; ++e) ++edges[{corners[e], corners[(e + 1) % 3]}];
  }
  for (const auto& [edge, count] : edges) {
    auto back = edges.find({edge.second, edge.first});
    if (count != 1 || back == edges.end() || back->second != 1) return false;
  }
  return true;
}

// Every solid must be closed, and each of its faces must face away from its centre.
bool CheckSolids(const std::vector<MeshSpec>& meshes) {
  bool outward = true;
  for (const MeshSpec& mesh : meshes) {
    for (const Part& part : mesh.parts) {
      const Solid& s = part.solid;
      size_t inward = 0;
      for (const Triangle& t : s.faces) {
        const Vec centroid = (s.points[t.a] + s.points[t.b] + s.points[t.c]) * (1.0f / 3);
        if (Dot(FaceNormal(s, t), centroid - s.centre) <= 0) ++inward;
      }
      if (!IsClosed(s)) {
        std::fprintf(stderr, "make_park: a part of %s is not closed\n", mesh.name);
        outward = false;
      }
      if (inward > 0) {
        std::fprintf(stderr, "make_park: %zu of %zu faces of a part of %s point inward\n", inward, s.faces.size(),
                     mesh.name);
        outward = false;
      }
    }
  }
  return outward;
}

bool WriteScene(const std::string& path, const std::vector<MeshSpec>& meshes) {
  Lib3dsFile* file = lib3ds_file_new();
  for (const MaterialSpec& spec : kMaterials) {
    Lib3dsMaterial* material = lib3ds_material_new();
    std::snprintf(material->name, sizeof material->name, "%s", spec.name);
    const float colour[3] = {spec.diffuse.x, spec.diffuse.y, spec.diffuse.z};
    for (int i = 0; i < 3; ++i) {
      material->ambient[i] = colour[i] * kAmbientShare;
      material->diffuse[i] = colour[i];
      material->specular[i] = 0.2f;
    }
    material->shininess = spec.shininess;
    std::snprintf(material->texture1_map.name, sizeof material->texture1_map.name, "%s", spec.texture);
    lib3ds_file_insert_material(file, material);
  }
  for (const MeshSpec& spec : meshes) {
    unsigned pointCount = 0, faceCount = 0;
    for (const Part& part : spec.parts) {
      pointCount += static_cast<unsigned>(part.solid.points.size());
      faceCount += static_cast<unsigned>(part.solid.faces.size());
    }
    Lib3dsMesh* mesh = lib3ds_mesh_new(spec.name);
    lib3ds_mesh_new_point_list(mesh, pointCount);
    lib3ds_mesh_new_face_list(mesh, faceCount);
    unsigned base = 0, face = 0;
    for (const Part& part : spec.parts) {
      for (size_t k = 0; k < part.solid.points.size(); ++k) {
        const Vec p = part.solid.points[k];
        mesh->pointL[base + k].pos[0] = p.x;
        mesh->pointL[base + k].pos[1] = p.y;
        mesh->pointL[base + k].pos[2] = p.z;
      }
      for (const Triangle& t : part.solid.faces) {
        Lib3dsFace& out = mesh->faceL[face++];
        out.points[0] = static_cast<Lib3dsWord>(base + t.a);
        out.points[1] = static_cast<Lib3dsWord>(base + t.b);
        out.points[2] = static_cast<Lib3dsWord>(base + t.c);
        std::snprintf(out.material, sizeof out.material, "%s", part.material);
      }
      base += static_cast<unsigned>(part.solid.points.size());
    }
    lib3ds_file_insert_mesh(file, mesh);
  }
  const bool saved = lib3ds_file_save(file, path.c_str()) == LIB3DS_TRUE;
  lib3ds_file_free(file);
  return saved;
}

// A small uncompressed 24-bit TGA of light stone tones. The scene's vertices
// carry no texture coordinates, so the image only tints its surfaces.
bool WriteTexture(const std::string& path) {
  constexpr int kSize = 16;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSize, 0, kSize, 0, 24, 0};
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  for (int y = 0; y < kSize && ok; ++y) {
    for (int x = 0; x < kSize && ok; ++x) {
      const unsigned char tone = static_cast<unsigned char>(((x / 4 + y / 4) % 2) ? 236 : 216);
      const unsigned char pixel[3] = {static_cast<unsigned char>(tone - 8), tone, tone};  // blue, green, red
      ok = std::fwrite(pixel, 1, sizeof pixel, file) == sizeof pixel;
    }
  }
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_park <output directory>\n");
    return 2;
  }
  const std::vector<MeshSpec> meshes = Park();
  unsigned points = 0, faces = 0;
  for (const MeshSpec& mesh : meshes) {
    unsigned meshPoints = 0;
    for (const Part& part : mesh.parts) {
      meshPoints += static_cast<unsigned>(part.solid.points.size());
      faces += static_cast<unsigned>(part.solid.faces.size());
    }
    if (meshPoints > 0xFFFF) return 1;
    points += meshPoints;
  }
  if (!CheckSolids(meshes) || faces > 8000 || points > 0xFFFF) {
    std::fprintf(stderr, "make_park: the scene breaks its own rules (%u faces, %u points)\n", faces, points);
    return 1;
  }
  const std::string directory = argv[1];
  if (!WriteTexture(directory + "/" + kTextureName) || !WriteScene(directory + "/park.3ds", meshes)) {
    std::fprintf(stderr, "make_park: cannot write into %s\n", directory.c_str());
    return 1;
  }
  std::printf("park.3ds: %zu meshes, %u faces, %u points\n", meshes.size(), faces, points);
  return 0;
}
