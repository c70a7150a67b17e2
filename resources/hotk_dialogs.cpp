// Dialog templates of the quick-entry screen and the soft keyboard.
#include "platform/afx.h"

namespace {

// The quick-entry screen: full screen once initialised. The code's edit control and the prompt
// beside it keep their template sizes and are moved below the title bar; the two hidden buttons
// give the dialog its OK (Enter) and cancel commands.
const quilla::win::DialogTemplate kHotK = {
    156,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT,
    0,
    0,
    0,
    156,
    129,
    u"换股",
    u"Arial",
    12,
    {
        {u"EDIT", u"", 1011, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 2, 2, 46, 11},
        {u"STATIC", u"", 1012, WS_VISIBLE | SS_LEFT, 0, 50, 2, 66, 11},
        {u"BUTTON", u"确定", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 20, 100, 50, 14},
        {u"BUTTON", u"取消", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 0, 80, 100, 50, 14},
    },
};

// The soft keyboard: a child of its form, placed and sized at initialisation.
const quilla::win::DialogTemplate kKeyChild = {
    158, WS_CHILD, 0, 0, 0, 156, 40, u"", u"", 0, {},
};

const quilla::win::ResourceRegistrar g_hotK(kHotK);
const quilla::win::ResourceRegistrar g_keyChild(kKeyChild);

}  // namespace
