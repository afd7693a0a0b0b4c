// RADSCOPE's parameters: the program description, the usage text, the
// command-file reader and the set-up of one viewport.
#include <cstdio>

#include "cmd_frame.h"
#include "radscope_info.h"

const CmdProgram kRadscopeProgram = [] {
  CmdProgram p;
  p.name = "RADSCOPE";
  p.version = "2.11.06.01";
  p.revision_date = "November 6, 2001";
  p.revision_time = "15:49:40";
  p.log_name = "RADSCOPE.LOG";
  p.fallback_log_name = "C:\\RADSCOPE.LOG";
  p.credit = "  Written for the GPR radar-survey suite; contact: gpr-suite@survey.example.org";
  p.end_log_line = "End of messages.  Program terminated normally.\n";
  p.error_log_line = "End of messages.  Program terminated with an ERROR.\n";
  p.user_quit_log_line = "End of messages.  Program terminated by user.\n";
  p.batch_log_line = "Program in Batch mode\n";
  p.debug_log_line = "Program in Debug mode - no graphics\n";
  p.error_tones = true;
  return p;
}();

void PrintUsageMsg() {
  std::printf("\n");
  FramePrintUsage(kRadscopeProgram,
                  {"  Usage: RADSCOPE cmd_filename [override_cmd_filename]", kRadscopeProgram.credit,
                   "  This program displays one or more ground penetrating radar (GPR) files",
                   "    to the monitor as an image or as wiggle traces and can save the display to",
                   "    disk as an Encapsulated PostScript (EPS) file or a PCX graphics file.",
                   "  Required command line arguments:",
                   "    cmd_filename - name of text file that follows the \"CMD\" format.",
                   "  Optional command line arguments:",
                   "    override_cmd_filename - command file whose values override all others.",
                   "  Look at \"RADSCOPE.CMD\" and \"RADSCOPE.TXT\" for keyword file format, valid",
                   "    keywords, and documentation.",
                   "  Example call: RADSCOPE dfile1.cmd"});
}
