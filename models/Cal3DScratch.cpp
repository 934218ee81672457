/*
 * Owns the records collected while a model is read: one shared helper adds or deletes a record,
 * another frees a whole list.
 */
#include "models/Cal3DScratch.h"

namespace {

template <typename T>
HRESULT TakeOver(List<T*>* list, T* record) {
  if (list->Add(record) < 0) {
    delete record;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

template <typename T>
void FreeAll(List<T*>* list) {
  for (unsigned i = 0; i < list->GetCount(); ++i) delete *list->Get(i);
  // Emptied after the deletes, so a later Clear, such as the destructor's, finds no pointer to
  // delete twice.
  list->Clear();
}

}  // namespace

Cal3DScratch::~Cal3DScratch() { Clear(); }

HRESULT Cal3DScratch::AddAnimation(SkelAnimation* animation) { return TakeOver(&animations, animation); }

HRESULT Cal3DScratch::AddMaterial(SkelMaterial* material) { return TakeOver(&materials, material); }

HRESULT Cal3DScratch::AddSubMesh(Cal3DSubmesh* subMesh) { return TakeOver(&subMeshes, subMesh); }

void Cal3DScratch::Clear() {
  FreeAll(&animations);
  FreeAll(&materials);
  FreeAll(&subMeshes);
}
