// Keyboard input in the DOS style: single keys without echo, extended keys
// as two codes.  From a terminal the escape sequences are decoded; from a
// pipe or file the same bytes are decoded the same way, so tests and
// scripts can press keys by piping them in.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool g_batch = false;
// A decoded code not yet returned, with the shift flags of its key; the
// first code of a key sets KeyShiftState when it is returned.
struct PendingCode {
  int code;
  uint8_t flags;
  bool first;
};
std::deque<PendingCode> g_pending;
uint8_t g_shift_state = 0;       // flags of the last key returned
const KeyBridge* g_bridge = nullptr;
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

// The status a signal ends the program with (SetStoppedStatus).
volatile sig_atomic_t g_stopped_status = 3;

void OnInterrupt(int) {
  RemoveUncommittedOutputs();
  RestoreSavedState();
  _exit(g_stopped_status);
}

// The signals whose default action ends the process, but for the faults
// (see EndingSignals), and SIGXFSZ, which is ignored.  The real-time
// signals, which end it too, are added as the C library numbers them.
constexpr int kEndingSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGPROF, SIGVTALRM, SIGXCPU,
#ifdef SIGIO
    SIGIO,
#elif defined(SIGPOLL)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

struct SignalList {
  int count = 0;
  int sig[NSIG];
};

SignalList MakeEndingSignals() {
  SignalList list;
  for (int sig : kEndingSignals) list.sig[list.count++] = sig;
  for (int sig = SIGRTMIN; sig <= SIGRTMAX && list.count < NSIG; ++sig) list.sig[list.count++] = sig;
  return list;
}

// Ctrl-C, Ctrl-\, hang-ups, a reader of the output that went away (a
// broken pipe: `flipline IN OUT | head`) and every other signal that would
// end the program end it with its stopped status after removing the
// temporaries of unfinished outputs and putting the terminal back, so an
// output is either whole or not there.  A signal the parent asked to ignore
// (a background job, nohup) stays ignored; with a broken pipe ignored,
// writing to it fails and the program goes on.  A signal that a tool loaded
// with the program handles already (a profiler's SIGPROF) keeps its
// handler.  While the handler runs, the other signals wait.
void InstallSignalHandlers() {
  if (g_handlers_installed) return;
  g_handlers_installed = true;
  // A file-size limit (ulimit -f) then fails the write like a full disk,
  // and the output's temporary is removed as after any failed write.
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction sa{};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  for (int sig : EndingSignals()) sigaddset(&sa.sa_mask, sig);
  for (int sig : EndingSignals()) {
    struct sigaction old{};
    if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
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

void Push1(int code, uint8_t flags = 0) { g_pending.push_back({code, flags, true}); }

void Push2(int first, int second, uint8_t flags = 0) {
  g_pending.push_back({first, flags, true});
  g_pending.push_back({second, flags, false});
}

// Shift-Enter (F5 stands for it).
void PushShiftEnter(uint8_t flags) { Push1(KEY_ENTER, uint8_t(flags | KEY_FLAG_LEFT_SHIFT)); }

// An escape sequence that names no key the programs know.  It is read whole
// and given as a two-code key, so that it can never act as Esc.
void PushUnknown() { Push2(0, 0); }


// A grey key (224 + scan code) with its shift flags.
void PushGrey(int scan, uint8_t flags) {
  Push2(224, flags & KEY_FLAG_CTRL ? CtrlCursorScanCode(scan) : scan, flags);
}

// A function key F1..F10 (0 + scan code); F5 is Shift-Enter.
void PushFunction(int number, uint8_t flags) {
  if (number == 5)
    PushShiftEnter(flags);
  else
    Push2(0, 58 + number, flags);
}

// Final letters shared by the CSI and SS3 forms: arrows, Home, End, F1..F4.
bool MapLetter(int final_byte, uint8_t flags = 0) {
  switch (final_byte) {
    case 'A': PushGrey(72, flags); return true;
    case 'B': PushGrey(80, flags); return true;
    case 'C': PushGrey(77, flags); return true;
    case 'D': PushGrey(75, flags); return true;
    case 'H': PushGrey(71, flags); return true;
    case 'F': PushGrey(79, flags); return true;
    case 'P': PushFunction(1, flags); return true;
    case 'Q': PushFunction(2, flags); return true;
    case 'R': PushFunction(3, flags); return true;
    case 'S': PushFunction(4, flags); return true;
    default: return false;
  }
}

// The numbers of a CSI parameter string ("1;5" -> 1, 5); a sub-parameter
// after ':' is dropped, an empty or missing number is 0.
std::vector<int> CsiNumbers(const std::string& params) {
  std::vector<int> numbers(1, 0);
  bool in_sub = false;
  for (char c : params) {
    if (c == ';') {
      numbers.push_back(0);
      in_sub = false;
    } else if (c == ':') {
      in_sub = true;
    } else if (c >= '0' && c <= '9' && !in_sub) {
      int& n = numbers.back();
      if (n < 100000) n = n * 10 + (c - '0');
    }
  }
  return numbers;
}

// The shift flags a terminal's modifier parameter stands for (1 + a sum of
// 1 Shift, 2 Alt, 4 Ctrl, 64 Caps Lock, 128 Num Lock).
uint8_t ModifierFlags(int parameter) {
  if (parameter < 2) return 0;
  const int m = parameter - 1;
  uint8_t flags = 0;
  if (m & 1) flags |= KEY_FLAG_LEFT_SHIFT;
  if (m & 2) flags |= KEY_FLAG_ALT;
  if (m & 4) flags |= KEY_FLAG_CTRL;
  if (m & 64) flags |= KEY_FLAG_CAPS_LOCK;
  if (m & 128) flags |= KEY_FLAG_NUM_LOCK;
  return flags;
}

// A key reported by its character code with modifiers ("ESC[13;2u",
// "ESC[27;2;13~"): Enter, Esc, Tab, Backspace and the printable characters.
bool MapCharacterKey(int code, uint8_t flags) {
  if (code == 13) {
    if (flags & (KEY_FLAG_LEFT_SHIFT | KEY_FLAG_RIGHT_SHIFT))
      PushShiftEnter(flags);
    else
      Push1(KEY_ENTER, flags);
    return true;
  }
  if (code == 27 || code == 9) {
    Push1(code, flags);
    return true;
  }
  if (code == 8 || code == 127) {
    Push1(8, flags);
    return true;
  }
  if (code < 32 || code > 126) return false;
  if (code >= 'a' && code <= 'z') {
    if (flags & KEY_FLAG_CTRL) {
      Push1(code - 'a' + 1, flags);
      return true;
    }
    if (flags & (KEY_FLAG_LEFT_SHIFT | KEY_FLAG_RIGHT_SHIFT)) code -= 'a' - 'A';
  }
  Push1(code, flags);
  return true;
}

// Maps "ESC [ params final" to a DOS key with its shift flags.
bool MapCsi(const std::string& params, int final_byte) {
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return false;  // private forms
  const std::vector<int> p = CsiNumbers(params);
  const uint8_t flags = p.size() > 1 ? ModifierFlags(p[1]) : 0;
  if (final_byte == 'u') return MapCharacterKey(p[0], flags);
  if (final_byte != '~') return MapLetter(final_byte, flags);
  const int n = p[0];
  switch (n) {
    case 1: case 7: PushGrey(71, flags); return true;  // Home
    case 4: case 8: PushGrey(79, flags); return true;  // End
    case 2: PushGrey(82, flags); return true;          // Ins
    case 3: PushGrey(83, flags); return true;          // Del
    case 5: PushGrey(73, flags); return true;          // PgUp
    case 6: PushGrey(81, flags); return true;          // PgDn
    case 11: case 12: case 13: case 14: case 15:       // F1..F5
      PushFunction(n - 10, flags);
      return true;
    case 17: case 18: case 19: case 20: case 21:       // F6..F10
      PushFunction(n - 11, flags);
      return true;
    case 27:  // "ESC[27;mod;code~": a character key with modifiers
      return p.size() > 2 && MapCharacterKey(p[2], flags);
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
      PushFunction(1 + (d - 'A'), 0);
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
    Push1(KEY_ESC);
    return;
  }
  if (b >= 0) g_pushed_bytes.push_front(b);
  Push1(KEY_ESC);
}

int PopPending() {
  const PendingCode k = g_pending.front();
  g_pending.pop_front();
  if (k.first) g_shift_state = k.flags;
  return k.code;
}

int NextCode() {
  if (!g_pending.empty()) return PopPending();
  int b = ReadByte(-1);
  g_shift_state = 0;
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

void TellBridge(KeyWaitKind kind) {
  if (g_bridge != nullptr && g_bridge->wait_begins != nullptr) g_bridge->wait_begins(kind);
}

bool WindowOpen() {
  return g_bridge != nullptr && g_bridge->has_window != nullptr && g_bridge->next_key != nullptr &&
         g_bridge->has_window();
}

// Ctrl-C typed in the window: the same end as Ctrl-C on the terminal.
[[noreturn]] void InterruptFromWindow() {
  OnInterrupt(SIGINT);
  _exit(g_stopped_status);
}

// Waits up to `seconds` for a window key and queues its codes; true when
// one came.
bool TakeWindowKey(double seconds) {
  int codes[2] = {0, 0};
  uint8_t flags = 0;
  const int n = g_bridge->next_key(seconds, codes, &flags);
  if (n == KEY_BRIDGE_INTERRUPT) InterruptFromWindow();
  if (n == 1) Push1(codes[0], flags);
  if (n >= 2) Push2(codes[0], codes[1], flags);
  return n > 0;
}

// The next code from the window or the terminal, whichever has one first.
// The end of standard input is then no end: the window still gives keys.
int NextWindowOrTerminalCode() {
  for (;;) {
    if (!g_pending.empty()) return PopPending();
    if (TakeWindowKey(0.02)) return PopPending();
    if (!WindowOpen()) return NextCode();
    if (!g_input_ended && (!g_pushed_bytes.empty() || WaitReadable(0))) {
      const int k = NextCode();
      if (k != KEY_END_OF_INPUT) return k;
    }
  }
}

// Reads the rest of a line typed in the window, the first key of which is
// queued.  Characters are echoed on standard output, Backspace takes the
// last one back, two-code keys are dropped.  True at Enter; Esc (closing
// the window gives it too) ends the line as the end of input would.
bool ReadWindowLine(std::string& line) {
  for (;;) {
    while (!g_pending.empty()) {
      const PendingCode k = g_pending.front();
      g_pending.pop_front();
      const bool two_code = !g_pending.empty() && !g_pending.front().first;
      if (!k.first || two_code) continue;
      if (k.code == KEY_ENTER) {
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return true;
      }
      if (k.code == KEY_ESC) {
        g_pending.clear();
        line.clear();
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return false;
      }
      if (k.code == 8) {
        if (!line.empty()) {
          line.pop_back();
          std::fputs("\b \b", stdout);
        }
      } else if (k.code >= 32 && k.code < 256) {
        line.push_back(char(k.code));
        std::fputc(k.code, stdout);
      }
      std::fflush(stdout);
    }
    if (!WindowOpen()) return !line.empty();
    TakeWindowKey(0.05);
  }
}

}  // namespace

uint8_t KeyShiftState() { return g_shift_state; }

int CtrlCursorScanCode(int scan) {
  switch (scan) {
    case 75: return 115;
    case 77: return 116;
    case 72: return 141;
    case 80: return 145;
    case 71: return 119;
    case 79: return 117;
    case 73: return 132;
    case 81: return 118;
    default: return scan;
  }
}

void SetKeyBridge(const KeyBridge* bridge) { g_bridge = bridge; }

void SetBatchMode(bool on) { g_batch = on; }
bool BatchMode() { return g_batch; }

void RestartKeyInputForTest() {
  g_pending.clear();
  g_pushed_bytes.clear();
  g_input_ended = false;
  g_shift_state = 0;
}

int ReadKey() {
  // The second code of a two-code key is no new wait.
  if (!g_batch && !g_pending.empty()) return PopPending();
  TellBridge(KeyWaitKind::Key);
  if (g_batch) {
    g_shift_state = 0;
    return KEY_END_OF_INPUT;
  }
  std::fflush(stdout);
  EnterRaw();
  const int k = WindowOpen() ? NextWindowOrTerminalCode() : NextCode();
  LeaveRaw();
  return k;
}

bool KeyAvailable() {
  TellBridge(KeyWaitKind::Poll);
  if (g_batch) return false;
  if (!g_pending.empty() || !g_pushed_bytes.empty()) return true;
  if (WindowOpen() && TakeWindowKey(0)) return true;
  if (g_input_ended) return false;
  EnterRaw();
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  bool ready = poll(&pfd, 1, 0) > 0;
  LeaveRaw();
  return ready;
}

void DiscardKeys() {
  if (WindowOpen() && g_bridge->discard != nullptr) g_bridge->discard();
  if (!StdinIsTerminal()) return;
  g_pending.clear();
  g_pushed_bytes.clear();
  tcflush(STDIN_FILENO, TCIFLUSH);
}

bool ReadLineInput(std::string& line) {
  line.clear();
  TellBridge(KeyWaitKind::Line);
  if (g_batch) return false;
  std::fflush(stdout);
  // Codes already decoded belong to the line first.
  while (!g_pending.empty()) {
    int k = PopPending();
    if (k == KEY_ENTER) return true;
    if (k > 0 && k < 256) line.push_back(char(k));
  }
  if (WindowOpen()) {
    // The line is typed in the window (echoed on standard output) or on
    // the terminal, whichever gives the first key.
    for (;;) {
      if (TakeWindowKey(0.02)) return ReadWindowLine(line);
      if (!WindowOpen()) break;
      if (!g_input_ended && (!g_pushed_bytes.empty() || WaitReadable(0))) break;
    }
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

void InstallPlatformHandlersAtLoad(int, char**, char**) { InstallPlatformHandlers(); }

std::span<const int> EndingSignals() {
  static const SignalList list = MakeEndingSignals();
  return {list.sig, size_t(list.count)};
}

void SetStoppedStatus(int status) { g_stopped_status = status; }

bool StopSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int sig : EndingSignals()) {
    if (!sigismember(&pending, sig)) continue;
    struct sigaction now{};
    if (sigaction(sig, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0) continue;
    // Ours ends the program; so does the default action of every signal of
    // the list.  One ignored, or handled by a tool loaded with the program,
    // does not.
    if (now.sa_handler == OnInterrupt || now.sa_handler == SIG_DFL) return true;
  }
  return false;
}
