#include "core/item_array.h"

CItemArray::CItemArray(const CItemArray& other) { m_items.Copy(other.m_items); }

CItemArray& CItemArray::operator=(const CItemArray& other) {
  if (this != &other) m_items.Copy(other.m_items);
  return *this;
}

void* CItemArray::GetAt(int index) const {
  if (index < 0 || index >= m_items.GetSize()) return nullptr;
  return m_items.GetAt(index);
}

void CItemArray::Add(void* element) { m_items.Add(element); }

void CItemArray::SetAt(void* element, int index) { m_items.SetAt(index, element); }

void CItemArray::InsertAt(void* element, int index) { m_items.InsertAt(index, element); }

void CItemArray::RemoveAt(int index) { m_items.RemoveAt(index); }

void CItemArray::RemoveAll() { m_items.RemoveAll(); }
