// CHttpWaitForm: the modal strip above the bottom bar while one page is fetched in the
// foreground. It queues the request, shows the transfer's status and progress, offers "取消",
// gives up after 30 seconds and reads the reply into a page. Run once per attempt of the page
// manager, on one object.
#pragma once

#include "core/page.h"
#include "core/utf8_string.h"
#include "platform/afx.h"

constexpr UINT IDD_HTTP_WAIT = 144;
constexpr UINT IDC_WAIT_PROGRESS = 1016;
constexpr UINT IDC_WAIT_CANCEL = 265;
constexpr UINT_PTR TIMER_WAIT_PROGRESS = 1;

// The page of a page answer: the page of the last type "1" package that yields one, with the
// "drawData" records of the type "2" packages after it attached when it is a K-line or intraday
// chart page. Null when the body holds no page. The caller owns the page.
CPage* ReadWaitReply(const CUtf8String& body);

class CHttpWaitForm : public CDialog {
  DECLARE_DYNAMIC(CHttpWaitForm)

 public:
  CHttpWaitForm();
  ~CHttpWaitForm() override;

  void ResetResult();
  void SetRequest(const CUtf8String& path);
  // The page read in the last run (the caller takes it over), and whether the user gave up.
  CPage* GetPage() const { return m_pPage; }
  BOOL IsCancelled() const { return m_bCancelled; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // Enter, Escape and a close request (WM_CLOSE) give up as "取消" does.
  void OnOK() override;
  void OnCancel() override;
  // Gives up as "取消" does when the strip is up; nothing otherwise.
  void Cancel();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnTimer(UINT_PTR id);
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  void OnCancelButton();
  void OnDownloadDone();
  DECLARE_MESSAGE_MAP()

 private:
  CString BuildRequestUrl() const;
  void PaintStatus(CDC* dc);
  void Place();

  BOOL m_bCancelled = FALSE;
  CPage* m_pPage = nullptr;
  DWORD m_startTick = 0;
  CUtf8String m_pagePath;
  CString m_requestUrl;
  BOOL m_bLaidOut = FALSE;
  int m_nScreenWidth = 0;
  int m_nStripHeight = 30;
  CProgressCtrl m_progress;
  CString m_shownStatus;
};
