// The page-form tests: a device with the skin loaded for the screen, clean stores, pages built
// in code, and a step runner that drives a form from inside its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/command_ids.h"
#include "core/history.h"
#include "core/page.h"
#include "core/page_cache.h"
#include "core/skin.h"
#include "core/variable_store.h"
#include "forms/custom_form.h"
#include "forms_fixture.h"
#include "platform/win/host.h"
#include "shell/page_manager.h"
#include "shell/quilla_app.h"

namespace formtest {

inline CUtf8String U(const char* s) { return CUtf8String(s); }
inline std::string Utf8(const CString& s) { return CUtf8String::FromWide(s).GetString(); }

// Runs its steps one after the other on the UI thread, each after what the previous one posted
// or injected has been handled; a step may open a nested modal loop by posting to it.
class Steps {
 public:
  Steps& Then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  void Start() {
    quilla::win::PostToUiThread([this] { Run(); });
  }
  bool Finished() const { return next_ == steps_.size(); }

 private:
  void Run() {
    if (next_ >= steps_.size()) return;
    std::function<void()> step = steps_[next_++];
    step();
    quilla::win::PostToUiThread([this] { Run(); });
  }
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

// A black memory canvas, for painters driven on their own.
class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height) : width_(width), height_(height) {
    dc_.CreateCompatibleDC(nullptr);
    bitmap_.CreateCompatibleBitmap(&dc_, width, height);
    old_ = dc_.SelectObject(&bitmap_);
    dc_.PatBlt(0, 0, width, height, BLACKNESS);
  }
  ~MemoryCanvas() { dc_.SelectObject(old_); }
  CDC* dc() { return &dc_; }
  COLORREF Pixel(int x, int y) const { return dc_.GetPixel(x, y); }

  // One text row per pixel row: '#' where the pixel has the colour, '.' elsewhere.
  std::vector<std::string> Footprint(COLORREF colour) {
    std::vector<std::string> rows;
    for (int y = 0; y < height_; ++y) {
      std::string row;
      for (int x = 0; x < width_; ++x) row += dc_.GetPixel(x, y) == colour ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  int Count(COLORREF colour) {
    int n = 0;
    for (const std::string& row : Footprint(colour))
      for (char c : row) n += c == '#';
    return n;
  }
  // The pixels that are not black.
  int Lit() { return width_ * height_ - Count(0); }

 private:
  int width_;
  int height_;
  CDC dc_;
  CBitmap bitmap_;
  CBitmap* old_ = nullptr;
};

class CustomFormTest : public formstest::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    quilla::win::BindUiThread();
    ClearAllStores();
    ClearHistory();
    Screen(240, 320);
  }
  void TearDown() override {
    ClearAllStores();
    ClearHistory();
    ClearSkinImages();
    FormsTest::TearDown();
  }
  static void Screen(int width, int height) {
    formstest::SetScreen(width, height);
    ClearSkinImages();
    LoadSkinImages(theApp.m_strImageFolder);
  }

  // A list page with the rows and actions given by their labels.
  static CListPage* ListPage(const char* title, const std::vector<const char*>& rows,
                             const std::vector<const char*>& actions) {
    auto* page = new CListPage(U("LIST"), U(title));
    page->pageType = 2;
    int i = 0;
    for (const char* row : rows) {
      CAction a(U("ROW"), U(row));
      a.AddParam(U("N"), CUtf8String::FromInt(i++));
      page->AddItem(a);
    }
    for (const char* label : actions) page->AddAction(U("ACT"), U(label));
    return page;
  }
  static CFormPage* FormPage(const char* title) {
    auto* page = new CFormPage(U("FORM"), U(title));
    page->pageType = 3;
    return page;
  }
};

// A page shown in a modeless form of class Form on its dialog template (the run step is not
// used): the form, its page and the page manager it was given; pen drags and keys are injected
// as the device sends them.
template <class Form, UINT TemplateId>
class PageFormWindowTest : public CustomFormTest {
 protected:
  void TearDown() override {
    if (form_ && form_->m_hWnd != nullptr) form_->DestroyWindow();
    form_.reset();
    page_.reset();
    CustomFormTest::TearDown();
  }
  void Open(CPage* page) {
    if (form_ && form_->m_hWnd != nullptr) form_->DestroyWindow();
    page_.reset(page);
    form_ = std::make_unique<Form>();
    form_->m_pPage = page;
    form_->m_pPageManager = &manager_;
    ASSERT_TRUE(form_->Create(TemplateId));
    formstest::Pump();
  }
  CRect ClientRectOf(CWnd* wnd) const {
    CRect r;
    wnd->GetWindowRect(&r);
    form_->ScreenToClient(&r);
    return r;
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
  static void Key(UINT vk) {
    quilla::win::InjectKey(vk, true);
    quilla::win::InjectKey(vk, false);
    formstest::Pump();
  }
  // The label and the parameter names, in order, of the action a bar command builds.
  std::string NavAction(UINT id) const {
    std::unique_ptr<CAction> action(form_->MakeNavAction(id));
    if (!action) return "(none)";
    std::string text = action->label.GetString();
    for (int i = 0; i < action->GetParamCount(); ++i) text += std::string(" ") + action->GetParam(i)->name.GetString();
    return text;
  }

  CPageManager manager_;
  std::unique_ptr<Form> form_;
  std::unique_ptr<CPage> page_;
};

class FormWindowTest : public PageFormWindowTest<CCustomForm, IDD_CUSTOM_FORM> {};

}  // namespace formtest
