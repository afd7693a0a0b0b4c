// zr_util1: numeric routines and the console and DOS utilities.
#pragma once

#include <string>

#include "platform.h"

// The library-wide debug flag: programs set it from their `debug` keyword
// or switch; library functions then print their internals and pause.
extern int gpr_debug;

// ---------------------------------------------------------------- console and DOS utilities
// Reports the operating-system version the suite emulates (always at least
// 4, so the colour test is made).  All three pointers must be given.
void GetDosVersion(int* mode, int* major_ver, int* minor_ver);
// 1 when colour escape sequences may be sent to the console, else 0.
int AnsiDriverPresent();
// A speaker tone: frequencies are clamped to 20..20000 Hz (0 only silences),
// durations to at least one 1/18.2 s tick, and the time is rounded down to
// whole ticks.  Returns when the tone has ended.
void Sound(double frequency, double duration);
// Creates every missing level of a directory path; on success the caller's
// path ends with a separator.  Returns 0 when a level was created, -1 when
// all existed, 1..7 for the failures of CreateDirMsg.
int CreateDir(std::string& path);
// Removes trailing, then leading, characters outside 0x21..0x7E in place.
char* TrimStr(char* text);
std::string& TrimStr(std::string& text);

extern const char* const CreateDirMsg[8];
