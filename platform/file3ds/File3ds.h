// The 3DS file toolkit the scene loader reads through: open a file, build a
// database of its materials and triangle meshes, hand out records by index,
// and keep a process-wide list of pending errors with a flag.
//
// Only what the scene loader needs is read; everything else in the file is
// skipped by its chunk length. Every chunk is checked against its parent and
// every count against the bytes that remain, so a truncated, corrupt or
// inconsistent file becomes a pending error, never an out-of-bounds access.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct color3ds {
  float r, g, b;
};

struct point3ds {
  float x, y, z;
};

// The three vertex numbers of a face within its mesh, and the file's flags word.
struct face3ds {
  uint16_t v1, v2, v3, flag;
};

// One material group of a mesh: the faces (numbers within the mesh) that use
// the named material, in file order.
struct objmat3ds {
  std::string name;
  std::vector<uint16_t> faceindex;
};

struct material3ds {
  std::string name;
  color3ds ambient;
  color3ds diffuse;
  color3ds specular;
  float shininess;          // the file's percentage as a fraction
  std::string textureName;  // file name of the first texture map, whole; "" when none
};

// A triangle mesh as stored (no transformation applied). The reader
// guarantees: at most 65535 vertices and faces, every face vertex number below
// the vertex count, every group face number below the face count, and no face
// in more than one group.
struct mesh3ds {
  std::string name;
  std::vector<point3ds> vertexarray;
  std::vector<face3ds> facearray;
  std::vector<objmat3ds> matarray;  // material groups in file order
};

struct file3ds;
struct database3ds;

// A pending error; the list handed out ends with an entry whose errorId is 0.
struct ErrRec3ds {
  int errorId;
  const char* desc;
};

// Error numbers of the pending-error list.
enum Error3ds : int {
  kError3dsOpen = 1,
  kError3dsNoMemory,
  kError3dsNotA3ds,
  kError3dsCorrupt,
  kError3dsBadIndex,
  kError3dsBadArgument,
};

// True while errors are pending.
extern bool ftkerr3ds;

// Opens path with mode ("r" reads); NULL and a pending error on failure.
file3ds* OpenFile3ds(const char* path, const char* mode);
// Closes a file; accepts NULL.
void CloseFile3ds(file3ds* file);

// Makes a new empty database in *db, which must hold none.
void InitDatabase3ds(database3ds** db);
// Reads the whole file into the database.
void CreateDatabase3ds(file3ds* file, database3ds* db);
// Frees the database in *db and sets it NULL; accepts an empty handle.
void ReleaseDatabase3ds(database3ds** db);

unsigned GetMaterialCount3ds(const database3ds* db);
// A new copy of material index in *material, which must hold none.
void GetMaterialByIndex3ds(const database3ds* db, unsigned index, material3ds** material);
void ReleaseMaterial3ds(material3ds** material);

unsigned GetMeshCount3ds(const database3ds* db);
// A new copy of mesh index in *mesh, which must hold none.
void GetMeshByIndex3ds(const database3ds* db, unsigned index, mesh3ds** mesh);
void RelMeshObj3ds(mesh3ds** mesh);

// The pending errors in the order raised, ended by an entry with number 0.
// Valid until the next error is raised or the list is cleared.
const ErrRec3ds* ReturnErrorList3ds();
// Empties the list and clears the flag.
void ClearErrList3ds();
// Adds a pending error (the reader's own use, and tests).
void PushError3ds(int errorId, const std::string& description);
