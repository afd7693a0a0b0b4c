// The common radar-file library: recognition, readers and writers of the
// radar and seismic storage formats, side files, header printers, and the
// numeric and console routines.  Every function takes what it needs as
// arguments and returns an integer status whose text is in the function's
// message table; the library never exits and never logs.
#pragma once

#include "dzt_io.h"
#include "gen_io.h"
#include "gpr_format.h"
#include "gpr_write.h"
#include "grid.h"
#include "zr_util1.h"
#include "sgy_io.h"
#include "ss_io.h"
#include "ramac_io.h"
