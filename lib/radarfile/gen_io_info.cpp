// The file-description record: its defaults, and reading it back from the
// text cards of a SEG-Y reel header.
#include <cstdio>
#include <string>

#include "gen_io.h"
#include "sgy_io.h"
#include "zr_util1.h"

void InitGprFileInfo(GprFileInfo* InfoPtr) {
  GPR_ASSERT(InfoPtr != NULL, "gen_io");
  *InfoPtr = GprFileInfo{};
  InfoPtr->antenna_name.assign(15, ' ');
  InfoPtr->job_number.assign(15, ' ');
  InfoPtr->title1.assign(79, ' ');
  InfoPtr->title2.assign(79, ' ');
  InfoPtr->position_units = "not specified";
  InfoPtr->survey_mode = "not specified";
}
