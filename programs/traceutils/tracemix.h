// TRACEMIX: subtracts the second of two radar files from the first, or adds
// them, trace by trace and sample by sample.
#pragma once

int TracemixMain(int argc, char** argv);
