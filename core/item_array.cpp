#include "core/item_array.h"

#include <algorithm>
#include <climits>
#include <new>

CItemArray::CItemArray(const CItemArray& other) { *this = other; }

CItemArray& CItemArray::operator=(const CItemArray& other) {
  if (this == &other) return *this;
  if (other.m_count > m_capacity) {
    RemoveAll();
    Grow(other.m_count);
  }
  std::copy(other.m_data, other.m_data + other.m_count, m_data);
  m_count = other.m_count;
  return *this;
}

CItemArray::~CItemArray() {
  if (m_data != m_inline) delete[] m_data;
}

void CItemArray::Grow(int needed) {
  if (needed <= m_capacity) return;
  if (needed > INT_MAX / 2) AfxThrowMemoryException();
  const int capacity = std::max(needed, m_capacity + std::max(m_capacity / 2, kInline));
  void** data = new (std::nothrow) void*[static_cast<size_t>(capacity)];
  if (data == nullptr) AfxThrowMemoryException();
  std::copy(m_data, m_data + m_count, data);
  if (m_data != m_inline) delete[] m_data;
  m_data = data;
  m_capacity = capacity;
}

void CItemArray::SetAt(void* element, int index) {
  if (index < 0 || index >= m_count) AfxThrowInvalidArgException();
  m_data[index] = element;
}

void CItemArray::InsertAt(void* element, int index) {
  if (index < 0) AfxThrowInvalidArgException();
  if (index >= m_count) {
    Grow(index + 1);
    std::fill(m_data + m_count, m_data + index, nullptr);
    m_data[index] = element;
    m_count = index + 1;
    return;
  }
  Grow(m_count + 1);
  std::copy_backward(m_data + index, m_data + m_count, m_data + m_count + 1);
  m_data[index] = element;
  ++m_count;
}

void CItemArray::RemoveAt(int index) {
  if (index < 0 || index >= m_count) AfxThrowInvalidArgException();
  std::copy(m_data + index + 1, m_data + m_count, m_data + index);
  --m_count;
}

void CItemArray::RemoveAll() {
  if (m_data != m_inline) delete[] m_data;
  m_data = m_inline;
  m_count = 0;
  m_capacity = kInline;
}
