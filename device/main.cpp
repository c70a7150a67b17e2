// The `quilla` executable.
#include "device/host.h"
#include "device/program_entry.h"

int main(int argc, char** argv) { return quilla::host::HostMain(argc, argv, &QuillaProgramEntry); }
