// Keyboard input in the DOS style: single keys without echo, extended keys
// as two codes.  From a terminal the escape sequences are decoded; from a
// pipe or file the same bytes are decoded the same way, so tests and
// scripts can press keys by piping them in.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool g_batch = false;
std::deque<int> g_pending;       // decoded codes not yet returned
std::deque<int> g_pushed_bytes;  // raw bytes read ahead while decoding
bool g_input_ended = false;      // a pipe or file reached its end (never a terminal)

// Terminal state, restored after every read and on every exit path.  The
// signal handler reads these, so they are written before raw mode starts.
volatile sig_atomic_t g_saved_valid = 0;
termios g_saved{};
volatile sig_atomic_t g_raw_active = 0;
bool g_handlers_installed = false;

// With descriptor 0 closed, the first file the program opens would get
// descriptor 0 and its bytes would be read as keys.  /dev/null is put there
// before main runs, so a closed input simply reads as ended.
void EnsureStdinOpen() {
  if (fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF) {
    int fd = open("/dev/null", O_RDONLY);
    if (fd > STDIN_FILENO) {
      dup2(fd, STDIN_FILENO);
      close(fd);
    }
  }
}
[[maybe_unused]] const bool g_stdin_checked = (EnsureStdinOpen(), true);

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }

void RestoreSavedState() {
  if (g_raw_active && g_saved_valid) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  g_raw_active = 0;
}

void OnInterrupt(int) {
  RemoveUncommittedOutputs();
  RestoreSavedState();
  _exit(3);
}

// Ctrl-C, Ctrl-\ and hang-ups end the program with status 3 after removing
// the temporaries of unfinished outputs and putting the terminal back.  A signal the parent asked to ignore (a background job,
// nohup) stays ignored.
void InstallSignalHandlers() {
  if (g_handlers_installed) return;
  g_handlers_installed = true;
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    struct sigaction old{};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa{};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

void EnterRaw() {
  if (!StdinIsTerminal()) return;
  termios t{};
  if (tcgetattr(STDIN_FILENO, &t) != 0) return;
  // Raw mode must never outlive the program, so the handlers that restore
  // the terminal are in place before it starts.
  InstallSignalHandlers();
  if (!g_saved_valid) {
    g_saved = t;
    g_saved_valid = 1;
  }
  // ISIG stays on: Ctrl-C still interrupts.
  t.c_lflag &= ~tcflag_t(ICANON | ECHO);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  g_raw_active = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

void LeaveRaw() { RestoreSavedState(); }

// Waits until descriptor 0 has something (data, end or error) or `timeout`
// seconds passed (negative: no limit).  False on timeout.
bool WaitReadable(double timeout) {
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  int ms = timeout < 0 ? -1 : int(timeout * 1000);
  int r;
  do {
    r = poll(&pfd, 1, ms);
  } while (r < 0 && errno == EINTR);
  return r != 0;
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
  if (timeout >= 0 && !WaitReadable(timeout)) return -2;
  unsigned char c;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor left non-blocking by the parent: wait properly.
      if (!WaitReadable(timeout)) return -2;
      continue;
    }
    // A terminal's end of input (Ctrl-D at a line prompt) ends only this
    // read; a pipe or file stays ended.
    if (!(n == 0 && StdinIsTerminal())) g_input_ended = true;
    return -1;
  }
}

// Time allowed between the bytes of one escape sequence.  A terminal sends a
// whole sequence at once; from a pipe the bytes are normally all there, and
// the longer wait only matters when a writer keeps the pipe open after a
// lone Esc.
double SequenceWait() { return StdinIsTerminal() ? 0.05 : 0.5; }

void Push2(int first, int second) {
  g_pending.push_back(first);
  g_pending.push_back(second);
}

// An escape sequence that names no key the programs know.  It is read whole
// and given as a two-code key, so that it can never act as Esc.
void PushUnknown() { Push2(0, 0); }

// Final letters shared by the CSI and SS3 forms: arrows, Home, End, F1..F4.
bool MapLetter(int final_byte) {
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
    default: return false;
  }
}

// Maps "ESC [ params final" to a DOS two-code key.  Modifier parameters
// ("1;5A" for Ctrl-Up) are ignored.
bool MapCsi(const std::string& params, int final_byte) {
  if (final_byte != '~') return MapLetter(final_byte);
  int n = std::atoi(params.c_str());
  switch (n) {
    case 1: case 7: Push2(224, 71); return true;   // Home
    case 4: case 8: Push2(224, 79); return true;   // End
    case 2: Push2(224, 82); return true;           // Ins
    case 3: Push2(224, 83); return true;           // Del
    case 5: Push2(224, 73); return true;           // PgUp
    case 6: Push2(224, 81); return true;           // PgDn
    case 11: case 12: case 13: case 14: case 15:   // F1..F5
      Push2(0, 59 + (n - 11));
      return true;
    case 17: case 18: case 19: case 20: case 21:   // F6..F10
      Push2(0, 64 + (n - 17));
      return true;
    default: return false;
  }
}

// Reads the rest of "ESC [": parameter bytes (0x30..0x3F), intermediate
// bytes (0x20..0x2F), then one final byte (0x40..0x7E).
void DecodeCsi() {
  int c = ReadByte(SequenceWait());
  if (c == '[') {  // Linux console F1..F5: ESC [ [ A..E
    int d = ReadByte(SequenceWait());
    if (d >= 'A' && d <= 'E')
      Push2(0, 59 + (d - 'A'));
    else
      PushUnknown();
    return;
  }
  std::string params;
  while (c >= 0x20 && c <= 0x3F) {
    params.push_back(char(c));
    c = ReadByte(SequenceWait());
  }
  if (c >= 0x40 && c <= 0x7E && MapCsi(params, c)) return;
  // Unknown, cut short or broken: nothing of it becomes a key.  A byte that
  // cannot belong to a sequence is given back.
  if (c >= 0 && !(c >= 0x40 && c <= 0x7E)) g_pushed_bytes.push_front(c);
  PushUnknown();
}

// Decodes the bytes after an Esc.  A lone Esc (nothing follows in time, or
// something that starts no sequence) is the Esc key.
void DecodeEscape() {
  int b = ReadByte(SequenceWait());
  if (b == '[') {
    DecodeCsi();
    return;
  }
  if (b == 'O') {
    int c = ReadByte(SequenceWait());
    if (MapLetter(c)) return;
    if (c >= 0x40 && c <= 0x7E) {
      PushUnknown();  // keypad and other SS3 keys
      return;
    }
    // Esc followed by an ordinary 'O' (Alt-O, or Esc then O).
    if (c >= 0) g_pushed_bytes.push_front(c);
    g_pushed_bytes.push_front('O');
    g_pending.push_back(KEY_ESC);
    return;
  }
  if (b >= 0) g_pushed_bytes.push_front(b);
  g_pending.push_back(KEY_ESC);
}

int PopPending() {
  int k = g_pending.front();
  g_pending.pop_front();
  return k;
}

int NextCode() {
  if (!g_pending.empty()) return PopPending();
  int b = ReadByte(-1);
  if (b < 0) return KEY_END_OF_INPUT;
  if (b == 27) {
    DecodeEscape();
    return PopPending();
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
    int k = PopPending();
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

void RestoreTerminal() { RestoreSavedState(); }

void InstallPlatformHandlers() {
  EnsureStdinOpen();
  InstallSignalHandlers();
}
