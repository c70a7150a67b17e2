// The window system: windows, messages, dialogs, timers and the device clock.
#pragma once

#include "platform/win/app.h"
#include "platform/win/dialog.h"
#include "platform/win/message_map.h"
#include "platform/win/messages.h"
#include "platform/win/resources.h"
#include "platform/win/runtime_class.h"
#include "platform/win/window_api.h"
#include "platform/win/wnd.h"

// The window DCs are GDI's CDC over window handles: they come with the GDI classes.
#include "platform/gdi/gdi.h"
#include "platform/win/window_dc.h"
