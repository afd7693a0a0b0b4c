#include "platform.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "numconv.h"

namespace {
// The console's tone generator is driven by the classic 1193182 Hz timer
// divisor.  Only a Linux virtual terminal accepts KIOCSOUND.
bool ConsoleTone(int divisor) {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    if (isatty(fd) == 1 && ioctl(fd, KIOCSOUND, divisor) == 0) return true;
  }
  return false;
}
ToneObserver g_observer = nullptr;
}  // namespace

void ObserveTonesForTest(ToneObserver observer) { g_observer = observer; }

void PlayTone(double hz, double seconds) {
  if (g_observer != nullptr) {
    g_observer(hz, seconds);
    return;
  }
  if (!(hz > 0)) {
    ConsoleTone(0);
    return;
  }
  // The divisor register holds 16 bits; tones outside its range are not
  // played, but the wait still lasts the whole time.
  double d = 1193181.7 / hz;
  bool sounding = d >= 1 && d <= 65535 && ConsoleTone(int(d));
  SleepSeconds(seconds);
  if (sounding) ConsoleTone(0);
}

void Sound(double frequency, double duration) {
  // NaN takes the clamped value, like any other input the clamps refuse.
  if (frequency != 0 && !(frequency >= 20)) frequency = 20;
  if (frequency > 20000) frequency = 20000;
  if (!(duration >= 0.055)) duration = 0.055;
  if (frequency == 0) {
    PlayTone(0, 0);
    return;
  }
  // The tone lasts a whole number of 18.2 Hz clock ticks, counted on a
  // 32-bit tick counter.
  uint32_t ticks = SaturateCast<uint32_t>(duration * 18.206508);
  PlayTone(frequency, double(ticks) / 18.206508);
}
