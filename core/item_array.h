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
  virtual ~CItemArray() = default;

  int GetCount() const { return m_items.GetSize(); }
  bool IsEmpty() const { return m_items.IsEmpty(); }
  // The element, or null when the index is outside the array; never raises.
  void* GetAt(int index) const;
  void Add(void* element);
  // Raises CInvalidArgException for an index outside 0..count-1.
  void SetAt(void* element, int index);
  // Inserts before the index; an index at or beyond the end pads with null pointers up to it.
  void InsertAt(void* element, int index);
  // Raises CInvalidArgException for an index outside 0..count-1.
  void RemoveAt(int index);
  void RemoveAll();

 private:
  CPtrArray m_items;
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
