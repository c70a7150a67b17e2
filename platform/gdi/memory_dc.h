// The memory DC a window paints into off screen: a DC compatible with the window's holding a
// bitmap of its own, selected for as long as the buffer lives and copied out in one call.
#pragma once

#include "platform/gdi/afxgdi.h"

class CMemoryDC : public CDC {
 public:
  CMemoryDC() = default;
  // A buffer of width x height compatible with the DC; not open when either side is not positive.
  CMemoryDC(CDC* compatible, int width, int height) { Create(compatible, width, height); }
  // A buffer of the rectangle's size.
  CMemoryDC(CDC* compatible, const RECT& rect)
      : CMemoryDC(compatible, rect.right - rect.left, rect.bottom - rect.top) {}
  ~CMemoryDC() override { Release(); }

  // A new bitmap of width x height in place of the one before; the DC itself (and what is
  // selected into it) stays when it was open. On failure the buffer stays as it was.
  BOOL Create(CDC* compatible, int width, int height);
  // Deselects and deletes the bitmap and deletes the DC.
  void Release();

  bool IsOpen() const { return m_bitmap.GetSafeHandle() != nullptr; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  CBitmap* Bitmap() { return &m_bitmap; }

  // The whole buffer onto the target with its top-left at (x, y).
  BOOL CopyTo(CDC* target, int x, int y) const { return CopyTo(target, x, y, m_width, m_height); }
  // The buffer's width x height from (sourceX, sourceY) onto the target at (x, y).
  BOOL CopyTo(CDC* target, int x, int y, int width, int height, int sourceX = 0, int sourceY = 0) const;

 private:
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
  int m_width = 0;
  int m_height = 0;
};
