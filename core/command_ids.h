// Command identifiers of the bar buttons, shared by every screen: HitTestButtonBars posts them
// as WM_COMMAND and every screen's navigation command routine (6600-6750) handles them.
#pragma once

constexpr int ID_BOTTOMBAR_FAVOURITES = 6650;
constexpr int ID_BOTTOMBAR_QUOTES = 6651;
constexpr int ID_BOTTOMBAR_TRADING = 6652;
constexpr int ID_BOTTOMBAR_MARKET = 6653;

constexpr int ID_TOPBAR_BACK = 6700;
constexpr int ID_TOPBAR_QUICKENTRY = 6701;
constexpr int ID_TOPBAR_EXIT = 6702;
constexpr int ID_TOPBAR_MINIMIZE = 6703;

constexpr int ID_HOME_BUTTON = 6750;

// The range every screen's navigation command routine takes.
constexpr int ID_NAV_COMMAND_FIRST = 6600;
constexpr int ID_NAV_COMMAND_LAST = ID_HOME_BUTTON;
