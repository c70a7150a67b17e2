#include "shell/hotk_dialog.h"

CHotKDlg::CHotKDlg(CWnd* parent) : CDialog(IDD_HOTK_DIALOG, parent) {}
