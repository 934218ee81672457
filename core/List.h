// The engine's doubly linked list. New nodes go in at the head; index 0 is the
// oldest element. A one-entry cache makes repeated lookups of one index free.
#pragma once

#include <new>

#include "platform/base/WinTypes.h"

// How List::Remove recognises the element to remove when it is not the very
// element stored in a node: by equality, unless an element type says otherwise.
template <typename T>
bool ListElementMatches(const T& stored, const T& wanted) {
  return stored == wanted;
}

template <typename T>
class List {
 public:
  List() = default;
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  virtual ~List() { Clear(); }

  HRESULT Add(const T& item);
  T* Get(unsigned index);
  HRESULT Clear();
  HRESULT Remove(const T& item);

  unsigned GetCount() const { return count; }
  // The index the cache holds, 0xFFFFFFFF when empty; for tests.
  unsigned GetCachedIndex() const { return cachedIndex; }

 private:
  struct ListNode {
    explicit ListNode(const T& item) : element(item) {}
    ListNode* next = nullptr;
    ListNode* prev = nullptr;
    T element;
  };

  ListNode* FindNode(const T& item) const;

  static constexpr unsigned kNoCache = 0xFFFFFFFFu;
  ListNode* head = nullptr;
  unsigned count = 0;
  unsigned cachedIndex = kNoCache;
  T* cachedElement = nullptr;
};

template <typename T>
HRESULT List<T>::Add(const T& item) {
  ListNode* node = new (std::nothrow) ListNode(item);
  if (node == nullptr) return E_FAIL;
  node->next = head;
  cachedIndex = kNoCache;
  if (head) head->prev = node;
  head = node;
  ++count;
  return S_OK;
}

template <typename T>
T* List<T>::Get(unsigned index) {
  if (index >= count) return nullptr;
  if (index == cachedIndex) return cachedElement;
  ListNode* node = head;
  for (unsigned steps = count - 1 - index; steps > 0; --steps) node = node->next;
  cachedIndex = index;
  cachedElement = &node->element;
  return cachedElement;
}

template <typename T>
HRESULT List<T>::Clear() {
  count = 0;
  cachedIndex = kNoCache;
  while (head) {
    ListNode* node = head;
    head = node->next;
    delete node;
  }
  return S_OK;
}

template <typename T>
typename List<T>::ListNode* List<T>::FindNode(const T& item) const {
  // The element's own node first: two look-alike elements (resources that
  // share no device object, say) must not be mistaken for each other.
  for (ListNode* node = head; node; node = node->next) {
    if (&node->element == &item) return node;
  }
  for (ListNode* node = head; node; node = node->next) {
    if (ListElementMatches(node->element, item)) return node;
  }
  return nullptr;
}

template <typename T>
HRESULT List<T>::Remove(const T& item) {
  ListNode* node = FindNode(item);
  if (node == nullptr) return E_FAIL;
  cachedIndex = kNoCache;
  if (node->prev) {
    node->prev->next = node->next;
  } else {
    head = node->next;
  }
  if (node->next) node->next->prev = node->prev;
  --count;
  delete node;
  return S_OK;
}
