// SCANLOOK's display: opening the screen, the vertical scale and the data area.
#include "plotkit.h"
#include "scanlook_info.h"

void DrawScanData(const ScanlookInfo& info, const ScanImage& image) {
  if (image.rows.empty() || info.data_width <= 0) return;
  put_image(const_cast<unsigned char**>(image.rows.data()), info.data_left, info.data_left + info.data_width, 0,
            image.num_rows);
}
