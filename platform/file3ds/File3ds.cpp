// Files, the database and the record operations of the 3DS toolkit.
#include "platform/file3ds/File3ds.h"

#include <cstdio>
#include <new>

#include "platform/base/RegularFile.h"
#include "platform/file3ds/Parse3ds.h"

// Pairs the open stream with the path it came from. The path is used only in error texts; the
// struct has no destructor that closes the stream, so CloseFile3ds must do it.
struct file3ds {
  std::FILE* stream;
  std::string path;
};

namespace {

void NoMemory(const char* what) { PushError3ds(kError3dsNoMemory, std::string("Not enough memory for ") + what); }

// Reads the whole stream; false when it cannot be read to its end.
bool ReadAll(std::FILE* stream, std::vector<uint8_t>* bytes) {
  // The size comes from seeking to the end, then the stream is rewound, so a second read of the
  // same handle starts at the first byte again.
  if (std::fseek(stream, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(stream);
  if (size < 0 || std::fseek(stream, 0, SEEK_SET) != 0) return false;
  bytes->resize(static_cast<size_t>(size));
  // A short read counts as failure. An empty file passes, since 0 bytes asked for and 0 read are
  // equal, and is left for the parser to judge.
  return std::fread(bytes->data(), 1, bytes->size(), stream) == bytes->size();
}

}  // namespace

// Each failure leaves one pending error and returns NULL. On success the caller owns the handle
// and gives it back through CloseFile3ds.
file3ds* OpenFile3ds(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) {
    PushError3ds(kError3dsBadArgument, "OpenFile3ds needs a path and a mode");
    return nullptr;
  }
  // Only reading is offered; the stream is always binary.
  if (mode[0] != 'r') {
    PushError3ds(kError3dsBadArgument, std::string("Unsupported file mode '") + mode + "'");
    return nullptr;
  }
  // Only a regular file's end tells how many bytes it holds, and the open of
  // a FIFO without writer would wait for one for ever.
  RegularFile regular;
  const RegularFile::Result opened = regular.Open(path);
  if (opened == RegularFile::Result::NotRegular) {
    PushError3ds(kError3dsOpen, std::string("Unable to open file '") + path + "': not a regular file");
    return nullptr;
  }
  std::FILE* stream = opened == RegularFile::Result::Opened ? regular.ReleaseToStream("rb") : nullptr;
  if (stream == nullptr) {
    PushError3ds(kError3dsOpen, std::string("Unable to open file '") + path + "'");
    return nullptr;
  }
  file3ds* file = new (std::nothrow) file3ds();
  if (file == nullptr) {
    // No handle exists yet to own the stream, so it has to be closed here or it would leak.
    std::fclose(stream);
    NoMemory("a file handle");
    return nullptr;
  }
  file->stream = stream;
  try {
    // Copying the path may run out of memory. The handle still works then; only later error texts
    // lack the name.
    file->path = path;
  } catch (...) {
  }
  return file;
}

void CloseFile3ds(file3ds* file) {
  if (file == nullptr) return;
  std::fclose(file->stream);
  delete file;
}

void InitDatabase3ds(database3ds** db) {
  // A handle that already holds a database is refused, because overwriting the pointer would leak
  // it.
  if (db == nullptr || *db != nullptr) {
    PushError3ds(kError3dsBadArgument, "InitDatabase3ds needs an empty database handle");
    return;
  }
  *db = new (std::nothrow) database3ds();
  if (*db == nullptr) NoMemory("a database");
}

void CreateDatabase3ds(file3ds* file, database3ds* db) {
  if (file == nullptr || db == nullptr) {
    PushError3ds(kError3dsBadArgument, "CreateDatabase3ds needs an open file and a database");
    return;
  }
  try {
    std::vector<uint8_t> bytes;
    if (!ReadAll(file->stream, &bytes)) {
      PushError3ds(kError3dsOpen, "Unable to read file '" + file->path + "'");
      return;
    }
    // Parsing fills a local database, so a fault halfway through the file leaves the caller's db
    // as it was.
    database3ds parsed;
    std::string error;
    const int errorId = Parse3ds(bytes.data(), bytes.size(), &parsed, &error);
    if (errorId != 0) {
      PushError3ds(errorId, "File '" + file->path + "' : " + error);
      return;
    }
    // Swapping cannot throw, so both lists change together. The db's earlier records move into
    // parsed and are freed with it; nothing is merged.
    db->materials.swap(parsed.materials);
    db->meshes.swap(parsed.meshes);
  } catch (const std::bad_alloc&) {
    NoMemory("the file's content");
  }
}

void ReleaseDatabase3ds(database3ds** db) {
  if (db == nullptr) return;
  delete *db;
  *db = nullptr;
}

unsigned GetMaterialCount3ds(const database3ds* db) { return db ? static_cast<unsigned>(db->materials.size()) : 0; }

unsigned GetMeshCount3ds(const database3ds* db) { return db ? static_cast<unsigned>(db->meshes.size()) : 0; }

namespace {

// Hands out a new copy of records[index] in *out.
template <class Record>
void CopyOut(const std::vector<Record>* records, unsigned index, Record** out, const char* what) {
  // A non-null *out is refused, since its record would be lost. The caller must release the old
  // one first.
  if (records == nullptr || out == nullptr || *out != nullptr) {
    PushError3ds(kError3dsBadArgument, std::string("Get ") + what + " needs a database and an empty record handle");
    return;
  }
  // With 3 records, indexes 0 to 2 are valid and 3 is reported; an empty list refuses every index.
  if (index >= records->size()) {
    PushError3ds(kError3dsBadIndex, std::string("No ") + what + " of index " + std::to_string(index) + " (" +
                                        std::to_string(records->size()) + " in the file)");
    return;
  }
  try {
    *out = new Record((*records)[index]);
  } catch (const std::bad_alloc&) {
    NoMemory(what);
  }
}

}  // namespace

void GetMaterialByIndex3ds(const database3ds* db, unsigned index, material3ds** material) {
  // A missing database becomes a null list, which CopyOut reports as a bad argument. The copy is
  // independent of db and outlives it until ReleaseMaterial3ds.
  CopyOut(db ? &db->materials : nullptr, index, material, "material");
}

void ReleaseMaterial3ds(material3ds** material) {
  if (material == nullptr) return;
  delete *material;
  *material = nullptr;
}

void GetMeshByIndex3ds(const database3ds* db, unsigned index, mesh3ds** mesh) {
  CopyOut(db ? &db->meshes : nullptr, index, mesh, "mesh");
}

void RelMeshObj3ds(mesh3ds** mesh) {
  if (mesh == nullptr) return;
  delete *mesh;
  *mesh = nullptr;
}
