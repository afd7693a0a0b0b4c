#include <gtest/gtest.h>

#include <string>

#include "radarfile.h"

namespace {

TEST(InitGprFileInfo, SetsDefaultsOverAUsedRecord) {
  GprFileInfo info;
  info.cmd_filename = "OLD.CMD";
  info.out_filenames[3] = "OLD.SGY";
  info.num_channels = 4;
  info.number_of_stacks = 9;
  info.total_traces = 12;
  info.tick_tracenum = {1, 2};
  info.num_ticks = 2;
  info.gain_pts = {1.0, 2.0};
  info.num_gain_pts = 2;
  info.proc_hist = "old\n";
  info.proc_hist_size = 5;
  info.time_date_created.year = 7;
  info.dt1_trace_vals[2] = 3.0f;
  info.dt1_comment = "old";

  InitGprFileInfo(&info);

  EXPECT_EQ(info.cmd_filename, "");
  for (const std::string& name : info.out_filenames) EXPECT_EQ(name, "");
  EXPECT_EQ(info.num_channels, 1);
  EXPECT_EQ(info.out_num_channels, 1);
  EXPECT_EQ(info.number_of_stacks, 1);
  EXPECT_EQ(info.total_traces, 0);
  EXPECT_EQ(info.num_ticks, 0);
  EXPECT_TRUE(info.tick_tracenum.empty());
  EXPECT_TRUE(info.tick_xyz.empty());
  EXPECT_EQ(info.num_gain_pts, 0);
  EXPECT_TRUE(info.gain_pts.empty());
  EXPECT_EQ(info.proc_hist_size, 0);
  EXPECT_EQ(info.proc_hist, "");
  EXPECT_EQ(info.text_size, 0);
  EXPECT_EQ(info.time_date_created, DztDateStruct{});
  EXPECT_EQ(info.time_date_modified, DztDateStruct{});
  EXPECT_EQ(info.dt1_trace_vals[2], 0.0f);
  EXPECT_EQ(info.dt1_comment, "");
  // Blank-filled texts keep the widths the header writers pad to.
  EXPECT_EQ(info.antenna_name, std::string(15, ' '));
  EXPECT_EQ(info.job_number, std::string(15, ' '));
  EXPECT_EQ(info.title1, std::string(79, ' '));
  EXPECT_EQ(info.title2, std::string(79, ' '));
  EXPECT_EQ(info.position_units, "not specified");
  EXPECT_EQ(info.survey_mode, "not specified");
}

}  // namespace
