// RADSCOPE's driver: the viewport loop over the chain of command files.
#pragma once

// The whole run; returns the exit status.
int RadscopeMain(int argc, char** argv);
