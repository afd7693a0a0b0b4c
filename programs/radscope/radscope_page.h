// RADSCOPE's finished page: every viewport decorated with its overlay lines,
// label file, frame, axes and title; shown on the screen, written as
// Encapsulated PostScript (raster + PLOTKIT's vector output, captions, page
// number) and/or saved from the page array as a 256-colour PCX file; and the
// key loop in which the screen palette (and the PCX palette) follows keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "radscope_info.h"

// Decorates the page on the screen (and, when the first record names an EPS
// file, writes it).  0, 1 invalid arguments, 2 a write to the EPS file
// failed, 3 the EPS file could not be opened (the page is still shown).
int LabelViewportsEPS(int vcols, int vrows, int array_flag, int count, InfoStruct** records);
extern const char* const LabelViewportsEPSMsg[4];
// Draws the decorations into the page array, shows it, runs the key loop and
// saves the array as PCX with the palette chosen.  0, 1 invalid arguments,
// 2 the PCX file cannot be opened, 3 a write to it failed.
int LabelViewportsPCX(int vcols, int vrows, int array_flag, int count, InfoStruct** records);
extern const char* const LabelViewportsPCXMsg[4];
// The key help.
void HelpScreen();

// ---------------------------------------------------------------- pieces
// An EPS page preset: bounding box, page translate and rotate, and the
// rectangle the raster fills (in the frame after translate and rotate).
struct EpsPreset {
  int box[4] = {0, 0, 0, 0};
  int translate[2] = {0, 0};
  int rotate = 0;
  int image[4] = {0, 0, 0, 0};  // x1, y1, x2, y2 (both ends counted)
};
// The preset for the first record's page settings and a page of
// vcols × vrows pixels.
EpsPreset ChooseEpsPreset(const InfoStruct& first, int vcols, int vrows);

// A caption or page-number text as a PostScript string body: ( ) and \ escaped.
std::string EpsEscapeText(const std::string& text);
// The font name, or "Times-Roman" when it is empty or holds characters a
// PostScript name cannot.
std::string EpsFontName(const std::string& name);

// The 768-byte palette of the PCX file.
using PcxPalette = std::array<uint8_t, 768>;
PcxPalette GreyRampPalette();
PcxPalette ReversedGreyPalette();

// What a key of the page's key loop does (first code; `second` is the
// second code of a two-code key, else -1).
enum class PageKey { None, Grey, Spectrum, SpectrumRev, Custom1, Custom2, Custom3, Help, Quit };
PageKey ClassifyPageKey(int code, int second);
// Key loop: applies palette keys to the screen and to `pcx` (null: no PCX
// palette kept) until Esc or the end of input.  `video_mode` is the mode to
// reopen after the help screen.
void RunPageKeyLoop(int video_mode, int vrows, PcxPalette* pcx);

// Writes the page array as a PCX file (header, rows, palette) under a
// temporary name committed by rename.  0, 2 cannot open, 3 a write failed
// (the file is then removed).  The log line of a failure goes to `log_line`.
int SavePagePcx(const std::string& name, int vcols, int vrows, unsigned char** rows, const PcxPalette& palette,
                std::string* log_line);

// ---------------------------------------------------------------- the run
// The page across the viewport loop: the array opened with the first
// viewport and its size.
struct PageRunState {
  int array_flag = 0;
  int vcols = 0, vrows = 0;
  bool open = false;
};
// Exit status of a run whose requested EPS or PCX file was not written.
constexpr int kRadscopeExitPageNotWritten = 7;
// The page steps of one viewport: graphics start-up with the first one
// (from `lead`, the first record), the depth-mode viewport, the image or
// wiggles, and the hyperbola.  0: go on; -1: a later viewport failed (its
// lists are freed; the loop ends); otherwise the exit status of a failed
// first viewport, its closing lines printed and logged.
int DrawViewportOnPage(PageRunState& page, InfoStruct* rec, const InfoStruct& lead, bool first);
// After the loop: labels, shows and writes the page of `count` records,
// then closes the graphics.  0, or kRadscopeExitPageNotWritten.
int FinishPage(PageRunState& page, int count, InfoStruct** records);
