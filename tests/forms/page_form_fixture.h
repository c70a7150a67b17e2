// A page form of class Form shown modeless on its page for a test: the page and the form are the
// test's, the form's window goes with the test; pen drags and keys are injected as the device
// would send them.
#pragma once

#include <memory>
#include <string>

#include "core/command_ids.h"
#include "custom_form_fixture.h"

namespace formtest {

template <class Form>
class PageFormTest : public CustomFormTest {
 protected:
  void TearDown() override {
    if (form_ && form_->m_hWnd != nullptr) form_->DestroyWindow();
    form_.reset();
    page_.reset();
    CustomFormTest::TearDown();
  }
  // Shows the page (taken over) in a new form.
  void Open(CPage* page, UINT templateId) {
    page_.reset(page);
    form_ = std::make_unique<Form>();
    form_->m_pPage = page;
    form_->m_pPageManager = &manager_;
    ASSERT_TRUE(form_->Create(templateId));
    formstest::Pump();
  }
  // The pen down at the first point, moved there in two steps, up at the second.
  static void Drag(int x0, int y0, int x1, int y1) {
    quilla::win::InjectPenDown(x0, y0);
    formstest::Pump();
    quilla::win::InjectPenMove((x0 + x1) / 2, (y0 + y1) / 2);
    formstest::Pump();
    quilla::win::InjectPenMove(x1, y1);
    formstest::Pump();
    quilla::win::InjectPenUp(x1, y1);
    formstest::Pump();
  }
  // The names of the parameters of the bar command's action, in order, and its label.
  std::string NavAction(UINT id) const {
    std::unique_ptr<CAction> action(form_->MakeNavAction(id));
    if (!action) return "(none)";
    std::string text = action->label.GetString();
    for (int i = 0; i < action->GetParamCount(); ++i) text += std::string(" ") + action->GetParam(i)->name.GetString();
    return text;
  }
  static void Key(UINT vk) {
    quilla::win::InjectKey(vk, true);
    quilla::win::InjectKey(vk, false);
    formstest::Pump();
  }

  CPageManager manager_;
  std::unique_ptr<Form> form_;
  std::unique_ptr<CPage> page_;
};

}  // namespace formtest
