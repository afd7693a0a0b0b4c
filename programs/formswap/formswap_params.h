// FORMSWAP's run parameters, its command file, its usage text and summary,
// and the names it derives for each input file.
#pragma once

#include <string>
#include <vector>

#include "cmd_files.h"
#include "cmd_frame.h"
#include "cmd_reader.h"
#include "dzt_io.h"

// The program as the frame shows it (no log).
extern const CmdProgram kFormswapProgram;

// Limits of the layout keywords, so that every size computed from them
// fits and no divisor can be 0.
constexpr int kMaxSamplesPerTrace = 65535;
constexpr int kMaxTextBytes = 639;  // text and processing-history blocks

// The values the command file sets for the file description, named after
// their keywords.  They are put back in force before every input file, so
// what one input says never carries over to the next.
struct FormswapCmdValues {
  int channel = 0;       // counted from 0
  int input_format = 0;  // 4 when other_format is TRUE
  int input_datatype = 0;
  int file_header_bytes = 0;
  int trace_header_bytes = 0;
  int in_samps_per_trace = 0;
  double in_time_window = 0.0;
  int output_datatype = 0;
  int timezero_sample = 0;
  double traces_per_sec = 0.0;
  int number_of_stacks = 1;
  int nominal_frequency = 0;
  double pulser_voltage = 0.0;
  double antenna_separation = 0.0;
  std::string antenna_name = std::string(15, ' ');  // up to 15 characters, upper case; blanks when not given
  double traces_per_meter = 0.0;
  double meters_per_mark = 0.0;
  double starting_position = 0.0;
  double final_position = 0.0;
  double position_step_size = 0.0;
  std::string position_units = "not specified";
  DztDateStruct time_date_created;  // month 0: no date
  std::vector<double> gain_pts;  // dB; num_gain_pts is its size once read
  int num_gain_pts = 0;
  bool has_text = false;
  std::string text;  // lines, each ending in a line feed
  std::string survey_mode = "not specified";
  double nominal_rdp = 0.0;
  bool has_proc_hist = false;
  std::string proc_hist;
};

// The file lists (num_input_files, dat_infilename, dat_outfilename) are the
// frame's CmdFileLists.
struct FormswapParams : CmdFileLists {
  std::string cmd_filename;
  int use_mark_file = 0;
  int use_xyz_file = 0;
  FormswapCmdValues values;
};

// Status texts of GetParameters (and of GetCmdFileArgs, statuses 1-3).
extern const char* const GetParametersMsg[10];

int GetParameters(int argc, char** argv, FormswapParams* params);
int GetCmdFileArgs(FormswapParams* params);
// The keywords of its command files, in the order of its table.
std::vector<std::string> FormswapKeywordNames();
// The kinds of their values, in the same order.
std::vector<CmdValueKind> FormswapKeywordKinds();
void DisplayParameters(FormswapParams* params);
void PrintUsageMsg();

// Output formats an output name selects, by the extensions its last path
// component contains (letter case ignored).
struct OutputSelection {
  bool dzt = false, dt1 = false, sgy = false, sg2 = false, rd3 = false;
  int Convertible() const { return int(dzt) + int(dt1) + int(sgy); }
};
OutputSelection SelectOutputs(const std::string& output_name);

// The names FORMSWAP uses for input file i.  Every name is opened as given;
// companions and side files replace the extension of the last component.
struct FormswapFileNames {
  std::string dat_infilename;  // as given
  std::string inf_infilename;  // HD of a DT1 input, RAD of an RD3 input
  std::string mrk_filename;
  std::string xyz_filename;
  std::string dzt_outfilename;
  std::string dt1_outfilename;
  std::string hd_outfilename;
  std::string sgy_outfilename;
};
FormswapFileNames DeriveFileNames(const FormswapParams& params, int index);

