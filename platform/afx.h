// The class library as the program sees it: include this one header.
#pragma once

#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/geometry.h"
#include "platform/unicode.h"
#include "platform/wintypes.h"

// Each area of the platform brings its own header once it exists.
#if __has_include("platform/win/win.h")
#include "platform/win/win.h"
#endif
#if __has_include("platform/gdi/gdi.h")
#include "platform/gdi/gdi.h"
#endif
#if __has_include("platform/controls/controls.h")
#include "platform/controls/controls.h"
#endif
#if __has_include("platform/sys/sys.h")
#include "platform/sys/sys.h"
#endif
#if __has_include("platform/net/net.h")
#include "platform/net/net.h"
#endif
