// The class library as the program sees it: include this one header.
#pragma once

#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/geometry.h"
#include "platform/unicode.h"
#include "platform/wintypes.h"

// Each area of the platform: its own header.
#include "platform/controls/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/net/net.h"
#include "platform/sys/sys.h"
#include "platform/win/win.h"
