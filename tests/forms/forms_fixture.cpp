#include "forms_fixture.h"

#include "shell/quilla_app.h"

namespace formstest {

void SetScreen(int width, int height) {
  quilla::win::InitScreen(width, height);
  const bool big = width * height > 76800;
  theApp.m_bBigScreen = big ? 1 : 0;
  theApp.m_strImageFolder = big ? u"\\Program Files\\Quilla\\ImageBig\\" : u"\\Program Files\\Quilla\\ImageSmall\\";
}

}  // namespace formstest
