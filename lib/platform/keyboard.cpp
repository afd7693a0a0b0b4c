// Keyboard input in the DOS style: single keys without echo, extended keys
// as two codes.  From a terminal the escape sequences are decoded; from a
// pipe or file the same bytes are decoded the same way, so tests and
// scripts can press keys by piping them in.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool g_batch = false;
std::deque<int> g_pending;       // decoded codes not yet returned
std::deque<int> g_pushed_bytes;  // raw bytes read ahead while decoding
bool g_input_ended = false;

// Terminal state, restored after every read and on every exit path.
bool g_saved_valid = false;
termios g_saved{};
volatile sig_atomic_t g_raw_active = 0;

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }

void EnterRaw() {
  if (!StdinIsTerminal()) return;
  termios t{};
  if (tcgetattr(STDIN_FILENO, &t) != 0) return;
  if (!g_saved_valid) {
    g_saved = t;
    g_saved_valid = true;
  }
  t.c_lflag &= ~tcflag_t(ICANON | ECHO);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  g_raw_active = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

void LeaveRaw() {
  if (g_raw_active && g_saved_valid) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  g_raw_active = 0;
}

// Waits up to `timeout` seconds (negative: forever) for a byte.  Returns the
// byte, -1 at end of input, -2 when the timeout passed.
int ReadByte(double timeout) {
  if (!g_pushed_bytes.empty()) {
    int b = g_pushed_bytes.front();
    g_pushed_bytes.pop_front();
    return b;
  }
  if (g_input_ended) return -1;
  if (timeout >= 0) {
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    int r;
    do {
      r = poll(&pfd, 1, int(timeout * 1000));
    } while (r < 0 && errno == EINTR);
    if (r == 0) return -2;
  }
  unsigned char c;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    g_input_ended = true;
    return -1;
  }
}

// Time allowed between the bytes of one escape sequence.  From a pipe every
// byte is already there, so the wait only matters on a terminal.
double SequenceWait() { return StdinIsTerminal() ? 0.05 : -1.0; }

void Push2(int first, int second) {
  g_pending.push_back(first);
  g_pending.push_back(second);
}

// Maps the final part of a CSI sequence to a DOS two-code key.
bool MapCsi(const std::string& params, int final_byte) {
  switch (final_byte) {
    case 'A': Push2(224, 72); return true;
    case 'B': Push2(224, 80); return true;
    case 'C': Push2(224, 77); return true;
    case 'D': Push2(224, 75); return true;
    case 'H': Push2(224, 71); return true;
    case 'F': Push2(224, 79); return true;
    case 'P': Push2(0, 59); return true;
    case 'Q': Push2(0, 60); return true;
    case 'R': Push2(0, 61); return true;
    case 'S': Push2(0, 62); return true;
    case '~': break;
    default: return false;
  }
  int n = std::atoi(params.c_str());
  switch (n) {
    case 1: case 7: Push2(224, 71); return true;
    case 4: case 8: Push2(224, 79); return true;
    case 2: Push2(224, 82); return true;
    case 3: Push2(224, 83); return true;
    case 5: Push2(224, 73); return true;
    case 6: Push2(224, 81); return true;
    case 11: Push2(0, 59); return true;
    case 12: Push2(0, 60); return true;
    case 13: Push2(0, 61); return true;
    case 14: Push2(0, 62); return true;
    case 15: Push2(0, 63); return true;
    case 17: Push2(0, 64); return true;
    case 18: Push2(0, 65); return true;
    case 19: Push2(0, 66); return true;
    case 20: Push2(0, 67); return true;
    case 21: Push2(0, 68); return true;
    default: return false;
  }
}

// Decodes the bytes after an Esc.  A lone Esc (nothing follows in time, or
// something that starts no sequence) is the Esc key.
void DecodeEscape() {
  int b = ReadByte(SequenceWait());
  if (b == '[') {
    int c = ReadByte(SequenceWait());
    if (c == '[') {  // Linux console F1..F5: ESC [ [ A..E
      int d = ReadByte(SequenceWait());
      if (d >= 'A' && d <= 'E') {
        Push2(0, 59 + (d - 'A'));
        return;
      }
      if (d >= 0) g_pushed_bytes.push_front(d);
      g_pending.push_back(KEY_ESC);
      return;
    }
    std::string params;
    while (c >= 0 && ((c >= '0' && c <= '9') || c == ';')) {
      params.push_back(char(c));
      c = ReadByte(SequenceWait());
    }
    if (c >= 0x40 && c <= 0x7E && MapCsi(params, c)) return;
    // An unknown sequence is dropped whole rather than read as Esc, so
    // that no stray key can quit a prompt.
    if (c >= 0x40 && c <= 0x7E) {
      g_pending.push_back(0);
      g_pending.push_back(0);
      return;
    }
    g_pending.push_back(KEY_ESC);
    return;
  }
  if (b == 'O') {
    int c = ReadByte(SequenceWait());
    switch (c) {
      case 'P': Push2(0, 59); return;
      case 'Q': Push2(0, 60); return;
      case 'R': Push2(0, 61); return;
      case 'S': Push2(0, 62); return;
      case 'H': Push2(224, 71); return;
      case 'F': Push2(224, 79); return;
      case 'A': Push2(224, 72); return;
      case 'B': Push2(224, 80); return;
      case 'C': Push2(224, 77); return;
      case 'D': Push2(224, 75); return;
      default: break;
    }
    if (c >= 0) g_pushed_bytes.push_front(c);
    g_pushed_bytes.push_front('O');
    g_pending.push_back(KEY_ESC);
    return;
  }
  if (b >= 0) g_pushed_bytes.push_front(b);
  g_pending.push_back(KEY_ESC);
}

int NextCode() {
  if (!g_pending.empty()) {
    int k = g_pending.front();
    g_pending.pop_front();
    return k;
  }
  int b = ReadByte(-1);
  if (b < 0) return KEY_END_OF_INPUT;
  if (b == 27) {
    DecodeEscape();
    int k = g_pending.front();
    g_pending.pop_front();
    return k;
  }
  if (b == '\n' || b == '\r') {
    // "\r\n" from a pipe is one Enter.
    if (b == '\r' && !StdinIsTerminal()) {
      int n = ReadByte(0);
      if (n >= 0 && n != '\n') g_pushed_bytes.push_front(n);
    }
    return KEY_ENTER;
  }
  if (b == 127) return 8;
  return b;
}

}  // namespace

void SetBatchMode(bool on) { g_batch = on; }
bool BatchMode() { return g_batch; }

int ReadKey() {
  if (g_batch) return KEY_END_OF_INPUT;
  std::fflush(stdout);
  if (!g_pending.empty()) return NextCode();
  EnterRaw();
  int k = NextCode();
  LeaveRaw();
  return k;
}

bool KeyAvailable() {
  if (g_batch) return false;
  if (!g_pending.empty() || !g_pushed_bytes.empty()) return true;
  if (g_input_ended) return false;
  EnterRaw();
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  bool ready = poll(&pfd, 1, 0) > 0;
  LeaveRaw();
  return ready;
}

void DiscardKeys() {
  if (!StdinIsTerminal()) return;
  g_pending.clear();
  g_pushed_bytes.clear();
  tcflush(STDIN_FILENO, TCIFLUSH);
}

bool ReadLineInput(std::string& line) {
  line.clear();
  if (g_batch) return false;
  std::fflush(stdout);
  // Codes already decoded belong to the line first.
  while (!g_pending.empty()) {
    int k = g_pending.front();
    g_pending.pop_front();
    if (k == KEY_ENTER) return true;
    if (k > 0 && k < 256) line.push_back(char(k));
  }
  bool got_any = false;
  for (;;) {
    int b = ReadByte(-1);
    if (b < 0) return got_any || !line.empty();
    got_any = true;
    if (b == '\n') return true;
    if (b == '\r') {
      int n = ReadByte(0);
      if (n >= 0 && n != '\n') g_pushed_bytes.push_front(n);
      return true;
    }
    line.push_back(char(b));
  }
}

bool WaitKeyIsEsc() {
  int k = ReadKey();
  if (k == 0 || k == 224 || k == 240) {
    ReadKey();
    return false;
  }
  return k == KEY_ESC;
}

void DebugPause() {
  if (g_batch) return;
  WaitKeyIsEsc();
}

void RestoreTerminal() {
  if (g_raw_active && g_saved_valid) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  g_raw_active = 0;
}

namespace {
void OnInterrupt(int) {
  if (g_raw_active && g_saved_valid) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  _exit(3);
}
}  // namespace

void InstallPlatformHandlers() {
  if (fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF) {
    int fd = open("/dev/null", O_RDONLY);
    if (fd >= 0 && fd != STDIN_FILENO) {
      dup2(fd, STDIN_FILENO);
      close(fd);
    }
  }
  struct sigaction sa{};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}
