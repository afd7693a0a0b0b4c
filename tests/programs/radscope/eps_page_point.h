// Where a point of RADSCOPE's page array lands on the EPS page: the raster
// fills the preset's image rectangle (in the frame the page is drawn in,
// turned by 90 degrees on a turned page).
#pragma once

#include "radscope_page.h"

// Column `cc` and row `cr` (from the top) of a vcols x vrows array, in
// points on the page.
inline void EpsPagePoint(const EpsPreset& p, int vcols, int vrows, double cc, double cr, double* px, double* py) {
  const double W = double(p.image[2]) - p.image[0] + 1, H = double(p.image[3]) - p.image[1] + 1;
  const double x = p.image[0] + cc / vcols * W, y = p.image[1] + H - cr / vrows * H;
  *px = x;
  *py = y;
  if (p.rotate == 90) {
    *px = p.translate[0] - y;
    *py = p.translate[1] + x;
  }
}
