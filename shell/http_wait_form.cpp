#include "shell/http_wait_form.h"

#include "core/download_queue.h"
#include "core/globals.h"
#include "core/http_client.h"
#include "core/page_parser.h"
#include "core/page_reader.h"
#include "core/skin.h"
#include "core/variable_store.h"
#include "forms/full_screen.h"

namespace {

constexpr DWORD kGiveUpMs = 30000;
constexpr int kSweepSteps = 30;
const char16_t kIdleStatus[] = u"正在连接服务器";

// The first of these children of a page package becomes the page.
const char* const kPageElements[] = {"list", "canvas", "form", "page", "info"};

int BottomBarHeight() {
  HBITMAP bar = GetSkinImage(u"btbg.png");
  if (bar == nullptr) return 0;
  BITMAP bm{};
  ::GetObject(bar, sizeof bm, &bm);
  return bm.bmHeight;
}

}  // namespace

CPage* ReadWaitReply(const CUtf8String& body) {
  if (body.IsEmpty()) return nullptr;
  CPageNode* root = ParsePackageReply(body);
  if (root == nullptr) return nullptr;
  CPage* page = nullptr;
  for (int i = 0; i < root->GetChildCount(); ++i) {
    CPageNode* package = root->GetChild(i);
    if (package == nullptr || !(package->GetName() == CUtf8String("package"))) continue;
    const CUtf8String type = package->GetChildText(CUtf8String("type"));
    if (type == CUtf8String("1")) {
      CPageNode* element = nullptr;
      for (const char* name : kPageElements) {
        element = package->FindChild(CUtf8String(name));
        if (element != nullptr) break;
      }
      if (element == nullptr) continue;
      // A later page package replaces the page of an earlier one, which is freed.
      CPage* next = CreatePageFromNode(element);
      delete page;
      page = next;
    } else if (type == CUtf8String("2")) {
      CPageNode* data = package->FindChild(CUtf8String("drawData"));
      if (data == nullptr) continue;
      CDrawData* record = ReadDrawData(data);
      auto* chart = dynamic_cast<CChartPage*>(page);
      if (chart != nullptr && (page->pageType == 4 || page->pageType == 5)) {
        chart->AddDrawData(record);
      } else {
        delete record;  // nothing to attach it to
      }
    }
  }
  delete root;
  return page;
}

IMPLEMENT_DYNAMIC(CHttpWaitForm, CDialog)

BEGIN_MESSAGE_MAP(CHttpWaitForm, CDialog)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_WAIT_CANCEL, &CHttpWaitForm::OnCancelButton)
END_MESSAGE_MAP()

CHttpWaitForm::CHttpWaitForm() : CDialog(IDD_HTTP_WAIT, nullptr), m_shownStatus(kIdleStatus) {}

CHttpWaitForm::~CHttpWaitForm() = default;

void CHttpWaitForm::ResetResult() {
  m_bCancelled = FALSE;
  m_pPage = nullptr;
}

void CHttpWaitForm::SetRequest(const CUtf8String& path) { m_pagePath = path; }

void CHttpWaitForm::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_WAIT_PROGRESS, m_progress);
}

CString CHttpWaitForm::BuildRequestUrl() const {
  return CUtf8String("http://").ToWide() + GetCurrentServer().ToWide() + CUtf8String("/K9/").ToWide() +
         m_pagePath.ToWide();
}

void CHttpWaitForm::Place() {
  MoveWindow(0, GetSystemMetrics(SM_CYSCREEN) - m_nStripHeight - BottomBarHeight(), m_nScreenWidth, m_nStripHeight);
}

BOOL CHttpWaitForm::OnInitDialog() {
  CDialog::OnInitDialog();
  HideShellBars(m_hWnd);

  m_pPage = nullptr;
  m_bCancelled = FALSE;
  SipShowIM(SIPF_OFF);

  int unit = 20;
  {
    CClientDC dc(this);
    CRect text(0, 0, 0, 0);
    dc.DrawText(u"中", -1, &text, DT_CALCRECT | DT_SINGLELINE);
    unit = text.Height() + 4 > 20 ? text.Height() + 4 : 20;
  }
  m_nStripHeight = unit + 20;
  m_bLaidOut = TRUE;
  m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  Place();

  CRect button(m_nScreenWidth - 2 * unit, 0, m_nScreenWidth, m_nStripHeight);
  button.DeflateRect(2, 2);
  if (CWnd* cancel = GetDlgItem(IDC_WAIT_CANCEL)) cancel->MoveWindow(&button);

  m_requestUrl = BuildRequestUrl();
  QueueDownload(m_hWnd, m_requestUrl, DOWNLOAD_FOREGROUND);

  m_progress.MoveWindow(2, 2, m_nScreenWidth - 2 * unit, 15);
  const int length = g_httpContentLength.load();
  m_progress.SetRange32(0, length != 0 ? length : kSweepSteps);
  m_progress.SetPos(0);

  SetTimer(TIMER_WAIT_PROGRESS, 100);
  m_startTick = GetTickCount();
  return TRUE;
}

BOOL CHttpWaitForm::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_DOWNLOAD_DONE && msg->hwnd == m_hWnd) {
    OnDownloadDone();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CHttpWaitForm::OnDownloadDone() {
  m_requestUrl = BuildRequestUrl();
  const CUtf8String body = GetDownloadResult(m_hWnd, m_requestUrl);
  CPage* page = ReadWaitReply(body);
  if (page != nullptr) {
    delete m_pPage;  // a page of an earlier reply in this run is replaced
    m_pPage = page;
  }
  m_pagePath = CUtf8String();
  // Ended here rather than by a WM_CLOSE of its own: a close request is the user giving up.
  if (::IsWindow(m_hWnd)) CDialog::OnCancel();
}

void CHttpWaitForm::OnTimer(UINT_PTR id) {
  if (id == TIMER_WAIT_PROGRESS) {
    const CString status = GetHttpStatusText();
    if (!(status == m_shownStatus)) {
      m_shownStatus = status;
      CClientDC dc(this);
      PaintStatus(&dc);
    }
    const int length = g_httpContentLength.load();
    if (length > 0) {
      m_progress.SetRange32(0, length);
      m_progress.SetPos(g_httpBytesReceived.load());
    } else {
      // The sweep of an unknown length: 1 ... 30, then 0.
      int pos = m_progress.GetPos() + 1;
      if (pos > kSweepSteps) pos = 0;
      m_progress.SetPos(pos);
    }
    if (static_cast<DWORD>(GetTickCount() - m_startTick) > kGiveUpMs) {
      CDialog::OnCancel();
      return;
    }
  }
  Default();
}

void CHttpWaitForm::PaintStatus(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, RGB(255, 255, 255));
  client.top += 12;
  dc->DrawText(m_shownStatus, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CHttpWaitForm::OnPaint() {
  CPaintDC dc(this);
  m_shownStatus = GetHttpStatusText();
  PaintStatus(&dc);
}

void CHttpWaitForm::OnSize(UINT type, int cx, int cy) {
  if (!m_bLaidOut) return;
  CDialog::OnSize(type, cx, cy);
  HideShellBars(m_hWnd);
  if (GetSystemMetrics(SM_CXSCREEN) != m_nScreenWidth) {
    m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    Place();
  }
}

void CHttpWaitForm::OnDestroy() {
  CDialog::OnDestroy();
  std::lock_guard<std::mutex> lock(HttpProgressMutex());
  g_httpContentLength = 0;
  g_httpBytesReceived = 0;
  g_httpStatusText = kIdleStatus;
}

void CHttpWaitForm::OnCancelButton() { Cancel(); }

void CHttpWaitForm::OnOK() { Cancel(); }

void CHttpWaitForm::OnCancel() { Cancel(); }

void CHttpWaitForm::Cancel() {
  if (!::IsWindow(m_hWnd)) return;
  m_bCancelled = TRUE;
  EndDialog(IDCANCEL);
}
