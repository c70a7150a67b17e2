// The version page of the generic form: the version picture under the title bar and, centred
// below it, the program's version lines.
#include "forms/version_page.h"

#include "core/skin.h"
#include "core/variable_store.h"
#include "forms/custom_form.h"
#include "forms/quote_text.h"

CString VersionText() {
  return CString(u"Taviro   ") + GetVar("CVER").ToWide() +
         u"\r\nTaviro 版权所有\r\n由 Taviro 证券信息服务提供\r\n客服电话 56708";
}

void CCustomForm::DrawVersionPage(CDC* dc) {
  if (dc == nullptr) return;
  CRect client;
  GetClientRect(&client);
  HBITMAP picture = GetSkinImage(u"bmp_edition_new.png");
  const SIZE size = BitmapSize(picture);
  CopyImage(dc, picture, client.left + (client.Width() - size.cx) / 2, m_titleBarHeight + 20);

  CRect text(client.left, m_titleBarHeight + size.cy + 30, client.right, client.bottom);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(quotetext::WHITE);
  dc->DrawText(VersionText(), &text, DT_CENTER);
}
