// TRACEPACK: averages each group of `stack` consecutive traces between a
// start and an end trace into one output trace.
#pragma once

int TracepackMain(int argc, char** argv);
