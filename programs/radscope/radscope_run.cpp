// RADSCOPE's driver: the viewport loop over the chain of command files.
//
// Each viewport is read from its own command file (plus the override file,
// read again for every viewport), described, and its data loaded as an
// 8-bit image; the page work then draws it.  The chain follows each file's
// next_cmd_filename up to kRadscopeMaxViewports viewports.
#include "radscope_run.h"

#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cmd_frame.h"
#include "radarfile.h"
#include "radscope_info.h"
#include "radscope_page.h"
#include "radscope_params.h"

namespace {


// The closing lines of a failed first viewport: the log's ERROR line, the
// log closed, and the note naming it.
// Why a page file the run is to write cannot be written, or "" (the
// printer and the plotter are the devices GPR_PRINTER names, not files).
std::string PageOutputRefusal(const InfoStruct& in) {
  std::vector<std::string> names;
  if (in.save_eps) names.push_back(in.eps_outfilename);
  if (in.save_pcx) names.push_back(in.pcx_outfilename);
  std::erase_if(names, [](const std::string& n) { return n == "PRINTER" || n == "PLOTTER"; });
  return FirstOutputRefusal(names);
}

void CloseWithError(CmdFrame& f) {
  FrameLog(f, "%s", kRadscopeProgram.error_log_line);
  const bool had_log = f.log.IsOpen();
  f.log.Close();
  ConsoleColour(kColourGreen);
  if (had_log) std::printf("%s\n", FrameLogNote(f).c_str());
  std::printf("RADSCOPE finished.\n");
  ConsoleResetColour();
  std::fflush(stdout);
}

// The memory advice when the image does not fit.
void ImageMemoryAdvice(CmdFrame& f, const InfoStruct& in) {
  const uint64_t traces = uint64_t(std::max(in.last_trace - in.first_trace + 1, 0L));
  const uint64_t size = traces * uint64_t(std::max(in.total_samps, 0L)) * uint64_t(DataElementBytes(in.input_datatype));
  const uint64_t avail = FreeMemoryBytes();
  FrameReport(f, "\nSize of GPR data file (%llu bytes) exceeds memory (%llu bytes).\n", (unsigned long long)size,
              (unsigned long long)avail);
  FrameReport(f, "Try increasing skip_traces to %llu or higher.\n", (unsigned long long)FrameSkipAdvice(size, avail));
}

}  // namespace

int RadscopeMain(int argc, char** argv) {
  // Ctrl-C ends the run with status 3 from the start, before the log or an
  // output is opened.
  InstallPlatformHandlers();
  if (const auto end = AnswerUsageWords(argc, argv, PrintUsageMsg, kFrameExitParameters)) return *end;
  CmdFrame& f = ProgramFrame();
  FrameStart(f, kRadscopeProgram);
  RadscopeRun& run = RadscopeRunState();

  std::array<std::unique_ptr<InfoStruct>, kRadscopeMaxViewports> records;
  int count = 0;
  bool first = true, more = true, stop = false;
  PageRunState page;
  // The chain works through the argument vector: argv[1] is the current
  // viewport's command file, argv[2] the override file.
  std::string current = argc > 1 && argv[1] ? argv[1] : "";
  std::vector<char*> args(argv, argv + argc);
  bool page_names_read = false;  // a later viewport reads a page file

  while (more && count < kRadscopeMaxViewports && !stop) {
    if (argc > 1) {
      args[1] = current.data();
      FrameLogCommandFile(f, argc, args.data());
    }
    records[size_t(count)].reset(new (std::nothrow) InfoStruct);
    InfoStruct* rec = records[size_t(count)].get();
    if (rec == nullptr) {
      if (first) {
        FrameReport(f, "RADSCOPE ERROR: unable to allocate storage for Info struct #%d\n", count);
        const bool had_log = f.log.IsOpen();
        f.log.Close();
        ConsoleColour(kColourGreen);
        std::printf("\nRADSCOPE finished.\n");
        if (had_log) std::printf("%s\n", FrameLogNote(f).c_str());
        ConsoleResetColour();
        return 4;
      }
      FrameLog(f, "RADSCOPE ERROR: unable to allocate storage for Info struct #%d\n", count);
      stop = true;
      break;
    }

    // Parameters.
    if (first) {
      std::printf("\n\nGetting user parameters and data limits ...");
      std::fflush(stdout);
      ConsoleLeaveLineOpen();
      const int status = GetParameters(argc, args.data(), rec);
      if (status > 0 || FrameSettingRefused(f))
        return FrameParameterFailure(f, status > 0 ? GetParametersMsg[status] : nullptr);
      if (const std::string refusal = PageOutputRefusal(*rec); !refusal.empty()) {
        std::printf("\n%s\n", refusal.c_str());
        FrameLog(f, "%s\n", refusal.c_str());
        DeallocInfoStruct(rec);
        CloseWithError(f);
        return kRadscopeExitPageNotWritten;
      }
      EraseConsoleLine(53);
      run.debug_fixed = run.batch_fixed = true;
      run.first_done = true;
      run.save_eps = rec->save_eps;
      run.save_pcx = rec->save_pcx;
      run.portrait = rec->portrait;
      run.eps_outfilename = rec->eps_outfilename;
      run.pcx_outfilename = rec->pcx_outfilename;
    } else {
      const int status = GetParameters(argc, args.data(), rec);
      if (status > 0 || FrameSettingRefused(f)) {
        if (FrameSettingRefused(f)) FrameLog(f, "%s\n", f.refused_setting.c_str());
        if (status > 0) FrameLog(f, "%s\n", GetParametersMsg[status]);
        if (status == kGetParametersSameFile) page_names_read = true;
        DeallocInfoStruct(rec);
        records[size_t(count)].reset();
        stop = true;
        break;
      }
    }
    FrameLogModes(f);

    // The parameter display, as the first record decides.
    const InfoStruct& lead = *records[0];
    if (!lead.display_none) {
      if (first) {
        DisplayParameters(rec);
        if (FrameEscPrompt(f)) {
          DeallocInfoStruct(rec);
          return kFrameExitUser;
        }
      } else if (lead.display_all) {
        DisplayParameters(rec);
      }
    }

    ConsoleColour(kColourGreen);
    std::printf("\nRADSCOPE is retreiving data and converting it to 8-bit image.  When this\n");
    std::printf("operation completes, the screen will be blank for a while as the GPR data\n");
    std::printf("are copied into the image array to be displayed on the screen. Please be\n");
    std::printf("patient as this may take quite a while for large or multiple data sets ...\n");
    ConsoleResetColour();

    const int image_status = GetDataAsImage8(rec);
    if (image_status > 0) {
      DeallocInfoStruct(rec);
      FrameLog(f, "%s\n", GetDataAsImage8Msg[image_status]);
      if (image_status == 1) ImageMemoryAdvice(f, *rec);
      if (!first) {
        records[size_t(count)].reset();
        stop = true;
        break;
      }
      std::printf("%s\n", GetDataAsImage8Msg[image_status]);
      CloseWithError(f);
      FrameErrorTones(f);
      return 2;
    }
    std::printf("\n");

    const int page_status = DrawViewportOnPage(page, rec, *records[0], first);
    if (page_status < 0) {
      records[size_t(count)].reset();
      stop = true;
      break;
    }
    if (page_status > 0) return page_status;

    DeallocInfoStruct(rec);

    // The next command file of the chain.
    if (rec->next_cmd_filename.empty()) {
      more = false;
    } else {
      std::string name = rec->next_cmd_filename;
      FileHandle next{OpenCmdFile(name)};
      const char* refusal = PathExists(name) ? CmdFileRefusal(name) : nullptr;
      if (refusal != nullptr) {
        more = false;
        FrameReport(f, "ERROR: next command file %s is not read: %s.\n", name.c_str(), refusal);
      } else if (next.fp == nullptr) {
        more = false;
        FrameReport(f, "ERROR: unable to open next command file %s\n", rec->next_cmd_filename.c_str());
      } else {
        current = rec->next_cmd_filename;
      }
    }
    first = false;
    ++count;
    if (DebugMode()) {
      std::printf("at end of loop block: num_viewports = %d. Press a key...\n", count);
      std::printf("argv[1] = %s\n", current.c_str());
      DebugPause();
    }
  }

  // A later viewport that reads one of the page files stopped the chain; the
  // page is still shown, but written to no file, so that input survives.
  int names_exit = 0;
  if (page_names_read && count > 0 && (records[0]->save_eps || records[0]->save_pcx)) {
    records[0]->save_eps = records[0]->save_pcx = false;
    FrameReport(f, "RADSCOPE: page files not written: a later command file reads one of them.\n");
    names_exit = kRadscopeExitPageNotWritten;
  }
  std::vector<InfoStruct*> done;
  for (int i = 0; i < count; ++i) done.push_back(records[size_t(i)].get());
  int page_exit = FinishPage(page, count, done.data());
  if (page_exit == 0) page_exit = names_exit;

  for (auto& r : records) r.reset();
  return FrameFinish(f, nullptr, page_exit);
}
