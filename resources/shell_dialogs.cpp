// The shell's own screens: the home screen, the start-up screen, the About screen and the
// upgrade prompt, and the program icon.
#include "platform/afx.h"

namespace {

// The home screen: full screen once initialised; no control of the template is used.
const quilla::win::DialogTemplate kMainDialog = {
    150, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 0, 0, 0, 156, 129, u"Taviro", u"System", 9, {},
};

// The start-up screen: its size is replaced at initialisation.
const quilla::win::DialogTemplate kStartUp = {
    250, WS_POPUP | WS_VISIBLE | WS_BORDER | DS_SETFONT, 0, 0, 0, 156, 129, u"", u"System", 10, {},
};

const quilla::win::DialogTemplate kAbout = {
    138,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT,
    0,
    0,
    0,
    156,
    129,
    u"关于Taviro",
    u"Arial",
    10,
    {
        {u"BUTTON", u"确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 53, 108, 50, 14},
    },
};

// The upgrade prompt: its buttons are made at run time. No caption of its own, so that "Taviro"
// names the main window alone.
const quilla::win::DialogTemplate kUpgrade = {
    106, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 0, 0, 0, 156, 129, u"", u"System", 9, {},
};

const quilla::win::ResourceRegistrar g_mainDialog(kMainDialog);
const quilla::win::ResourceRegistrar g_startUp(kStartUp);
const quilla::win::ResourceRegistrar g_about(kAbout);
const quilla::win::ResourceRegistrar g_upgrade(kUpgrade);
const quilla::win::ResourceRegistrar g_programIcon(128u);

}  // namespace
