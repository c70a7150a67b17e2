// The program the host runs: its entry point, called on the UI thread once the device is set up;
// it returns the process exit code.
#pragma once

int QuillaProgramEntry();
