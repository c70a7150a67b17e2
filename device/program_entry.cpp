// The real program: the framework runs the application object that the program defines.
#include "device/program_entry.h"
#include "platform/win/app.h"

int QuillaProgramEntry() { return AfxWinMain(); }
