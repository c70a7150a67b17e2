// The program's version lines: its name and version with its rights, publisher and service
// lines, as the version page of the generic form and the About screen show them.
#pragma once

#include "platform/afx.h"

CString VersionText();
