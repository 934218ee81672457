// The toolkit's process-wide list of pending errors.
#include <deque>
#include <string>
#include <vector>

#include "platform/file3ds/File3ds.h"

bool ftkerr3ds = false;

namespace {

// The records always end with the terminating entry; a deque keeps the
// earlier texts in place while it grows.
struct ErrorStore {
  std::deque<std::string> texts;
  std::vector<ErrRec3ds> records{ErrRec3ds{0, ""}};
};

ErrorStore& Store() {
  static ErrorStore* store = new ErrorStore();
  return *store;
}

}  // namespace

void PushError3ds(int errorId, const std::string& description) {
  ErrorStore& store = Store();
  ftkerr3ds = true;
  try {
    store.texts.push_back(description);
    store.records.insert(store.records.end() - 1, ErrRec3ds{errorId, store.texts.back().c_str()});
  } catch (...) {
    // Out of memory while reporting: the flag still says that something failed.
  }
}

const ErrRec3ds* ReturnErrorList3ds() { return Store().records.data(); }

void ClearErrList3ds() {
  ErrorStore& store = Store();
  store.records.erase(store.records.begin(), store.records.end() - 1);
  store.texts.clear();
  ftkerr3ds = false;
}
