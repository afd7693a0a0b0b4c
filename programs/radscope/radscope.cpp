// RADSCOPE: displays one or more GPR files as images or wiggle traces on
// one page, on screen and/or as EPS and PCX files.
#include "platform.h"
#include "radscope_run.h"

// Ctrl-C ends the run with status 3 from the moment the program is loaded.
GPR_PLATFORM_HANDLERS_AT_LOAD();

int main(int argc, char** argv) { return RadscopeMain(argc, argv); }
