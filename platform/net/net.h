// The network area of the layer: HTTP (the internet library subset), the Connection Manager
// and telephony.
#pragma once

#include "platform/net/connmgr.h"
#include "platform/net/provisioning.h"
#include "platform/net/tapi.h"
#include "platform/net/wininet.h"
