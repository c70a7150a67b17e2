// The off-screen memory DC.
#include "platform/gdi/memory_dc.h"

BOOL CMemoryDC::Create(CDC* compatible, int width, int height) {
  CBitmap replacement;
  if (width <= 0 || height <= 0 || !replacement.CreateCompatibleBitmap(compatible, width, height)) return FALSE;
  const bool opened = m_hDC == nullptr;
  if (opened && !CreateCompatibleDC(compatible)) return FALSE;
  if (m_old != nullptr) SelectObject(m_old);
  m_bitmap.DeleteObject();
  m_bitmap.Attach(replacement.Detach());
  CBitmap* previous = SelectObject(&m_bitmap);
  if (m_old == nullptr) m_old = previous;
  m_width = width;
  m_height = height;
  return TRUE;
}

void CMemoryDC::Release() {
  if (m_hDC != nullptr && m_old != nullptr) SelectObject(m_old);
  m_old = nullptr;
  m_bitmap.DeleteObject();
  DeleteDC();
  m_width = m_height = 0;
}

BOOL CMemoryDC::CopyTo(CDC* target, int x, int y, int width, int height, int sourceX, int sourceY) const {
  if (target == nullptr || !IsOpen()) return FALSE;
  return ::BitBlt(target->GetSafeHdc(), x, y, width, height, m_hDC, sourceX, sourceY, SRCCOPY);
}
