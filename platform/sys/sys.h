// System services of the device: registry and profile functions, files and paths, processes
// and the single-instance mutex, data protection.
#pragma once

#include "platform/sys/debug_output.h"
#include "platform/sys/errors.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/profile.h"
#include "platform/sys/protect.h"
#include "platform/sys/registry.h"
