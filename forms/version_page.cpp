// The version page of the generic form: the version picture under the title bar and, centred
// below it, the program's name and version with its rights, publisher and service lines.
#include "core/skin.h"
#include "forms/custom_form.h"
#include "forms/quote_text.h"
#include "shell/about_dialog.h"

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
  // The same lines as the About screen.
  dc->DrawText(CAbout::AboutText(), &text, DT_CENTER);
}
