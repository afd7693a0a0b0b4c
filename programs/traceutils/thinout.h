// THINOUT: keeps one trace out of every skip + 1 between a start and an end
// trace, always ending with the end trace.
#pragma once

int ThinoutMain(int argc, char** argv);
