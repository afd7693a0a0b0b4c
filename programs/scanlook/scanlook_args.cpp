// SCANLOOK's command line: positional options, the usage text, the names
// tried for the data file and the video-mode probe.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "plotkit.h"
#include "scanlook_info.h"
#include "text_scan.h"

namespace {

// Both tests search the whole argument, not only its start, so "x-g" and "a-yb" count as options
// too.
bool HasG(const char* arg) { return std::strstr(arg, "-g") != nullptr; }
bool HasY(const char* arg) { return std::strstr(arg, "-y") != nullptr; }

// The number after the first two characters of a -g argument; false when it
// is not a positive whole number.
bool VideoCode(const char* arg, int& code) {
  // "-g" on its own carries no code.
  if (std::strlen(arg) < 3) return false;
  // The code must be a whole number from 1 to INT_MAX: "-g261" gives 261, while "-g0" and "-g-5"
  // are refused.
  const std::optional<int64_t> v = ScanWholeWord(arg + 2, 1, INT_MAX);
  if (v) code = int(*v);
  return v.has_value();
}

// A scan number read whole by the checked reader (a sign and digits); a
// word that is none is kept for the refusal (the first such word only).
int64_t ScanNumber(ScanlookArgs& a, const char* arg, const char* what) {
  // The full int64 range is accepted; a word that is not a number yields 0.
  const std::optional<int64_t> v = ScanWholeWord(arg, INT64_MIN, INT64_MAX);
  // Only the first bad word is kept, so the refusal names the earliest one on the line.
  if (!v && a.bad_scan_what.empty()) {
    a.bad_scan_what = what;
    a.bad_scan_word = arg;
  }
  return v.value_or(0);
}

// The given flag is set even when the word was bad and the value is 0; the kArgsBadScan return
// reports that case.
void SetFirst(ScanlookArgs& a, const char* arg) {
  a.first = ScanNumber(a, arg, "first scan");
  a.first_given = true;
}

void SetLast(ScanlookArgs& a, const char* arg) {
  a.last = ScanNumber(a, arg, "last scan");
  a.last_given = true;
}

}  // namespace

// Copied into a std::string because strstr needs a terminated string, which a string_view need not
// be.
bool IsScanlookOption(std::string_view word) {
  const std::string text(word);
  return HasG(text.c_str()) || HasY(text.c_str());
}

// The file name is argv[1] and the options after it are positional: where first and last sit
// depends on the index of -g and on whether the last option looked at is -y. Returns kArgsUsage,
// kArgsBadVideo, kArgsTooMany, kArgsBadScan or kArgsOk, and the whole struct is reset first.
int ParseScanlookArgs(int argc, char** argv, ScanlookArgs& a) {
  a = ScanlookArgs{};
  if (argc < 2) return kArgsUsage;
  a.file_arg = argv[1];
  const int n = argc - 2;  // options after the file name
  char** o = argv + 2;
  int g = -1;  // index of the -g option among the first four
  // Only the first four options are searched, so a -g in fifth place or later is never seen.
  for (int i = 0; i < n && i < 4; ++i)
    if (HasG(o[i])) {
      g = i;
      break;
    }
  if (g >= 0) {
    a.video_arg = o[g];
    // A bad -g code ends parsing before any scan number is read.
    if (!VideoCode(o[g], a.video_mode)) return kArgsBadVideo;
    a.video_given = true;
  }
  switch (n) {
    case 0:
      break;
    case 1:
      if (g == 0) break;
      if (HasY(o[0])) a.segy = true;
      else SetFirst(a, o[0]);
      break;
    case 2:
      // With two options, "file 10 -y" sets segy and first 10, and "file 10 20" sets first 10 and
      // last 20.
      a.segy = HasY(o[1]);
      if (g == 0) {
        if (!a.segy) SetFirst(a, o[1]);
      } else if (g == 1) {
        SetFirst(a, o[0]);
      } else {
        SetFirst(a, o[0]);
        if (!a.segy) SetLast(a, o[1]);
      }
      break;
    case 3:
      // With three options, "-g261 5 9" has g 0, so first is 5 and last is 9; -y counts only in
      // third place.
      a.segy = HasY(o[2]);
      if (g == 0) {
        SetFirst(a, o[1]);
        if (!a.segy) SetLast(a, o[2]);
      } else if (g == 1) {
        SetFirst(a, o[0]);
        if (!a.segy) SetLast(a, o[2]);
      } else if (g == 2) {
        SetFirst(a, o[0]);
        SetLast(a, o[1]);
      } else if (a.segy) {
        // first, last and -y, as the usage teaches.
        SetFirst(a, o[0]);
        SetLast(a, o[1]);
      } else {
        return kArgsTooMany;
      }
      break;
    default:
      // With four or more options, only the first four are used, -y counts only in fourth place,
      // and without a -g among them the line has too many options.
      a.segy = HasY(o[3]);
      if (g < 0) return kArgsTooMany;
      if (g == 0) {
        SetFirst(a, o[1]);
        SetLast(a, o[2]);
      } else if (g == 1) {
        SetFirst(a, o[0]);
        SetLast(a, o[2]);
      } else {
        SetFirst(a, o[0]);
        SetLast(a, o[1]);
      }
      break;
  }
  // A bad scan word is reported only after every position has been read, so first and last are
  // both filled in before the return.
  return a.bad_scan_what.empty() ? kArgsOk : kArgsBadScan;
}

void PrintScanlookBanner() {
  PrintUsageBox({UsageRule(),
                 "  SCANLOOK - Version 1.0 - Last Revision Date: April 19, 2000",
                 kSuiteCreditLine,
                 UsageRule()});
}

void PrintScanlookUsage() {
  const std::string dashes(79, '-');
  PrintScanlookBanner();
  std::printf("SCANLOOK displays GPR field data on the sceen as an image.\n");
  std::printf("\nUsage is: scanlook filename [-gxxx] [first] [last]\n");
  std::printf("filename is required and is a GPR data file (common extensions optional),\n");
  std::printf("-gxxx is optional, xxx is a video code for your graphics as follows:\n");
  std::printf("%s\n", dashes.c_str());
  std::printf("  resolution  IBM  ATI VGA Wonder  VESA  Tseng  Paradise  Hercules GB1024\n");
  std::printf("%s\n", dashes.c_str());
  std::printf(" 640x480x16    18       18           18    18      18        18\n");
  std::printf(" 320x240x256   20       20           20    20      20        20\n");
  std::printf(" 640x480x256            98          257    46      95       640\n");
  std::printf(" 800x600x256            99          259    48               800\n");
  std::printf("1024x768x256 8514      101 (16-col) 261    56              1024\n");
  std::printf("%s\n", dashes.c_str());
  std::printf("  with only modes 261, 56, and 1024 known to be fully functional - others\n");
  std::printf("  may not allow display of the help screens or creation of hardcopy output;\n");
  std::printf("\nfirst & last are optional, and determine a range of traces from the file.\n");
  std::printf("\nTo read SEGY data, the last command line option must be -y.\n");
}

// For "survey" the names tried are "survey.dzt", then that name with its extension replaced by
// ".dt1", ".rd3" and ".dzt", then "survey" as given. A name whose fourth character from the end is
// '.' keeps its extension, while "a.b" gets ".dzt" appended.
std::vector<std::string> ScanlookTrialNames(const std::string& arg) {
  std::string name = arg;
  if (name.size() < 4 || name[name.size() - 4] != '.') name += ".dzt";
  std::vector<std::string> names{name};
  for (const char* ext : {".dt1", ".rd3", ".dzt"}) names.push_back(ReplaceExtension(name, ext));
  names.push_back(arg);
  return names;
}

// Modes are tried in order until init_graphics returns 20 or more; if none does, the last result,
// below 20, is returned. Graphics are closed again either way.
int ProbeScanlookMode() {
  static constexpr int kProbe[] = {56, 1024, 261, 8514, 48, 800, 99, 259, 46, 640, 98, 257, 18};
  int mode = 0;
  for (int m : kProbe) {
    mode = init_graphics(m, "CRT");
    if (mode >= 20) break;
  }
  close_graphics();
  return mode;
}
