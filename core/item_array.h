// CItemArray: a growable array of object pointers that never owns what it points to. Removing,
// clearing, copying and destroying affect only the pointers; whoever fills an array deletes its
// elements.
#pragma once

#include <memory>

#include "platform/afx.h"

class CItemArray {
 public:
  CItemArray() = default;
  CItemArray(const CItemArray& other);  // shallow: the copy holds the same pointers
  CItemArray& operator=(const CItemArray& other);
  virtual ~CItemArray();

  int GetCount() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  // The element, or null when the index is outside the array; never raises.
  void* GetAt(int index) const { return index >= 0 && index < m_count ? m_data[index] : nullptr; }
  // Raises CMemoryException when the array cannot grow.
  void Add(void* element) {
    if (m_count == m_capacity) Grow(m_count + 1);
    m_data[m_count++] = element;
  }
  // Raises CInvalidArgException for an index outside 0..count-1.
  void SetAt(void* element, int index);
  // Inserts before the index; an index at or beyond the end pads with null pointers up to it.
  // A negative index raises CInvalidArgException.
  void InsertAt(void* element, int index);
  // Raises CInvalidArgException for an index outside 0..count-1.
  void RemoveAt(int index);
  void RemoveAll();
  // Makes room for count pointers in all, so that adding up to there never fails.
  void Reserve(int count) { Grow(count); }

 private:
  // Most arrays hold a few pointers (an action's parameters): those live in the array itself.
  static constexpr int kInline = 4;

  // Room for at least needed pointers, keeping the elements.
  void Grow(int needed);

  void** m_data = m_inline;
  int m_count = 0;
  int m_capacity = kInline;
  void* m_inline[kInline];
};

// Hands an element over to the structure that fills the array: appended (or inserted before
// index, as InsertAt does), it belongs to that structure from then on; when the array cannot
// take it, the element is deleted and the exception goes on. Returns the element.
template <class T>
T* AddOwned(CItemArray& array, std::unique_ptr<T> element, int index = -1) {
  T* raw = element.get();
  if (index < 0) {
    array.Add(raw);
  } else {
    array.InsertAt(raw, index);
  }
  return element.release();
}
