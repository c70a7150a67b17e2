// The generic page form: an empty full-screen popup whose controls are all made at run time, and
// the menu of its own menu bar.
#include "platform/afx.h"

namespace {

const quilla::win::DialogTemplate kCustomForm = {
    105,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT,
    0,
    0,
    0,
    156,
    129,
    u"对话框",
    u"宋体",
    9,
    {},
};
quilla::win::ResourceRegistrar g_customForm(kCustomForm);

const quilla::win::MenuTemplate kCustomFormMenu = {
    261,
    {
        {32778, u"关闭输入法"},
        {32780, u"返回首页"},
    },
};
quilla::win::ResourceRegistrar g_customFormMenu(kCustomFormMenu);

}  // namespace
