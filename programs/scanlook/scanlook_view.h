// SCANLOOK's viewer: the screen around the data (titles, time axis, scan
// scale, cursor-scan panel, read-out, status lines), the cursors, and the
// key loop with its actions (background, marks, lateral correction, gain,
// hyperbola, palettes, help, EPS picture, scan dump, re-reading).
//
// The actions that change the image take the program record and the image
// and draw nothing, so tests call them without a screen; the drawing
// functions and dialogues draw through PLOTKIT.
#pragma once

#include <string>
#include <vector>

#include "plotkit.h"

#include "scanlook_info.h"

// ---------------------------------------------------------------- image actions
// B: flips the background flag and subtracts (flag set) or adds back the
// average trace over the data columns.
void ToggleBackground(ScanlookInfo& info, ScanImage& image);
// A: adds a mark at image column `column` (false when it is listed or
// holds no data): draws its bar into the image and updates the mark state.
bool AddMark(ScanlookInfo& info, ScanImage& image, int column);
// R: removes a listed mark (false when not listed); its bar rows become mid grey.
bool RemoveMark(ScanlookInfo& info, ScanImage& image, int column);
// L: takes the reference spacing from two hand-set marks (mark state 2) or
// runs the lateral correction (state 1); nothing in state 0.  The debug
// lines go to the debug file.  True when the image changed.
bool LateralCorrection(ScanlookInfo& info, ScanImage& image);
// Applies the gain M, E of the view to the data columns.
void ApplyGain(ScanlookInfo& info, ScanImage& image);
// The hyperbola's distance between scans: the spacing, divided by the
// reference spacing when that is at least 2 and two marks exist.
double HyperbolaScanDistance(const ScanlookInfo& info, const ScanImage& image);
// The spacing the hyperbola starts with for this file.
double InitialHyperbolaSpacing(const ScanlookInfo& info);
// The image reader the viewer re-reads with (ReadScanImage in the program).
using ScanImageReader = int (*)(ScanlookInfo& info, ScanImage& image, bool first_time);
// Shift-Enter: reads the data again (cursors and view stay) and clears the
// background flag.  Returns the reader's status.
int RereadScanImage(ScanlookInfo& info, ScanImage& image, ScanImageReader reader);
// The image column of a file scan number.
int ScanColumn(const ScanlookInfo& info, int64_t scan);
// The scans the view can show at once.
int64_t ShownScanCount(const ScanlookInfo& info);

// ---------------------------------------------------------------- drawing
void DrawScanlookScreen(ScanlookInfo& info, const ScanImage& image);
// The data area (from the view's first scan), then cursors, panel and scale.
void RedrawDataArea(ScanlookInfo& info, const ScanImage& image);
// The two cursors in the brightest colour.
void DrawCursors(const ScanlookInfo& info, const ScanImage& image);
// Loads the next palette of the F2 cycle.
void NextPalette(ScanlookInfo& info);
// Loads the palette of index 0..4 (3: the data palette).
void LoadCyclePalette(int index);

// ---------------------------------------------------------------- dialogues
// G: the gain panel; Enter applies, Esc resets M and E.  Returns the key
// that ended it (KEY_ENTER, KEY_ESC, or KEY_END_OF_INPUT).
int GainDialogue(ScanlookInfo& info, ScanImage& image);
// V: the hyperbola panel until Esc (or the end of input).
int HyperbolaDialogue(ScanlookInfo& info, ScanImage& image);
// P: the EPS picture of the screen, with its dialogue box.
void WriteEpsDump(ScanlookInfo& info, const ScanImage& image);
// D: "scanlk.dmp" with the shown scans (16-bit DZT files).  Returns 0, or
// the exit status of a read failure (the display is then closed).
int WriteScanDump(ScanlookInfo& info, const ScanImage& image);
// Esc: the debug file's closing lines, then the file is committed.
void FinishDebugFile(ScanlookInfo& info, const ScanImage& image);
// Appends text to the debug file.
void WriteDebugText(ScanlookInfo& info, const std::string& text);

// ---------------------------------------------------------------- texts
// Notes a text the screen does not show as asked (placed by PLOTKIT's
// placement rule at `asked` pk_csize): shrunk or left out, each note once.
// The program prints them on the console when the display has closed
// (the debug file keeps its own lines only).
// Draws a text through PLOTKIT's placement rule inside `room` (x0, x1, y0,
// y1 in the window in force), a pixel clear of what it moves away from.
PkPlacedText PlaceInRoom(double x, double y, const char* text, const double room[4]);
// The line naming a text drawn smaller (or left out) than `asked`; empty
// for one drawn at its size.
std::string ScreenTextNote(const std::string& text, const PkPlacedText& placed, double asked);
void NoteScreenText(const std::string& text, const PkPlacedText& placed, double asked);
const std::vector<std::string>& ScreenTextNotes();

// The key loop until Esc or the end of input; returns the exit status.
int RunScanlookKeys(ScanlookInfo& info, ScanImage& image, ScanImageReader reader);
