// RADSCOPE: displays one or more GPR files as images or wiggle traces on
// one page, on screen and/or as EPS and PCX files.
#include "radscope_run.h"

int main(int argc, char** argv) { return RadscopeMain(argc, argv); }
