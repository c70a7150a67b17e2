// The wait strip: a bordered popup without caption, a smooth progress bar and "取消".
#include "platform/afx.h"

namespace {

const quilla::win::DialogTemplate kWaitStrip = {
    144,
    WS_POPUP | WS_BORDER | DS_SETFONT,
    0,
    0,
    0,
    160,
    20,
    u"",
    u"System",
    10,
    {
        {u"msctls_progress32", u"", 1016, WS_VISIBLE | PBS_SMOOTH, 0, 2, 2, 110, 9},
        {u"BUTTON", u"取消", 265, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 116, 2, 40, 14},
    },
};
quilla::win::ResourceRegistrar g_waitStrip(kWaitStrip);

}  // namespace
