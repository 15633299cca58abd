// Fault injection at the system-call boundary, for the black-box tests:
// loaded with LD_PRELOAD, it wraps open, openat, read, write and close and
// makes chosen calls on a chosen file fail, or transfer fewer bytes, and
// holds back a chosen share lock (an fcntl F_OFD_SETLK) for a while, while
// every other call goes through unchanged.
//
// FAULT_INJECT holds rules separated by ';', each a list of key=value pairs
// separated by ',':
//   op=open|read|write|close|lock  the operation (required); lock: the
//                              F_OFD_SETLK calls, which never fail here
//   path=NAME                  opens of exactly NAME, and the reads, writes
//                              and closes of the descriptors they returned
//   fd=N                       calls on descriptor N (a standard stream)
//   call=K                     the K-th matching call fails (default 1)
//   bytes=B                    writes only: B bytes pass in all, the write
//                              that crosses B stops short there, and every
//                              later write fails, as on a disk that is full
//   chunk=N                    reads and writes: each call moves at most N
//                              bytes; nothing fails
//   errno=NAME|NUMBER          the error of a failed call (default EIO)
//   delay=MS                   locks only: the K-th call waits MS
//                              milliseconds before it is made
// A failed close still releases the descriptor, as close does on Linux.
// Each fault that fires appends one line to the file FAULT_INJECT_LOG, when
// set, so a test can tell that its fault was reached. Rules apply only in a
// process named as FAULT_INJECT_PROGRAM says (default rostrix), so that
// wrappers such as prlimit or setpriv run untouched.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace {

enum Op { kOpen, kRead, kWrite, kClose, kLock, kNoOp };

constexpr int kMaxRules = 8;
constexpr int kMaxFds = 1024;

struct Rule {
  Op op = kNoOp;
  char path[256] = "";
  int fd = -1;
  long call = 1;
  long bytes = -1;
  long chunk = -1;
  long delay = -1;
  int error = EIO;
  long calls_seen = 0;
  long bytes_passed = 0;
  bool fired = false;
  bool fds[kMaxFds] = {};  // descriptors opened under `path`
};

Rule rules[kMaxRules];
int rule_count = 0;
bool active = false;

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using ReadFn = ssize_t (*)(int, void*, size_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using CloseFn = int (*)(int);
using FcntlFn = int (*)(int, int, ...);

OpenFn real_open;
OpenatFn real_openat;
ReadFn real_read;
WriteFn real_write;
CloseFn real_close;
FcntlFn real_fcntl;

template <typename Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void LoadRealFunctions() {
  if (real_open == nullptr) {
    real_open = Next<OpenFn>("open");
    real_openat = Next<OpenatFn>("openat");
    real_read = Next<ReadFn>("read");
    real_write = Next<WriteFn>("write");
    real_close = Next<CloseFn>("close");
    real_fcntl = Next<FcntlFn>("fcntl");
  }
}

struct ErrnoName {
  const char* name;
  int value;
};

const ErrnoName kErrnoNames[] = {
    {"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},
    {"EFBIG", EFBIG},   {"EACCES", EACCES}, {"EPERM", EPERM},
    {"ENOENT", ENOENT}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},
    {"EROFS", EROFS},   {"EBADF", EBADF},   {"EPIPE", EPIPE},
    {"EINTR", EINTR},   {"EAGAIN", EAGAIN}, {"ENOMEM", ENOMEM},
    {"EINVAL", EINVAL},
};

int ParseErrno(const char* text) {
  for (const ErrnoName& e : kErrnoNames) {
    if (strcmp(text, e.name) == 0) {
      return e.value;
    }
  }
  return atoi(text);
}

Op ParseOp(const char* text) {
  static const char* const kNames[] = {"open", "read", "write", "close",
                                       "lock"};
  for (int i = 0; i < 5; ++i) {
    if (strcmp(text, kNames[i]) == 0) {
      return static_cast<Op>(i);
    }
  }
  return kNoOp;
}

void SetField(Rule* rule, const char* key, const char* value) {
  if (strcmp(key, "op") == 0) {
    rule->op = ParseOp(value);
  } else if (strcmp(key, "path") == 0) {
    snprintf(rule->path, sizeof rule->path, "%s", value);
  } else if (strcmp(key, "fd") == 0) {
    rule->fd = atoi(value);
  } else if (strcmp(key, "call") == 0) {
    rule->call = atol(value);
  } else if (strcmp(key, "bytes") == 0) {
    rule->bytes = atol(value);
  } else if (strcmp(key, "chunk") == 0) {
    rule->chunk = atol(value);
  } else if (strcmp(key, "delay") == 0) {
    rule->delay = atol(value);
  } else if (strcmp(key, "errno") == 0) {
    rule->error = ParseErrno(value);
  }
}

void ParseRule(char* text) {
  if (rule_count == kMaxRules) {
    return;
  }
  Rule* rule = &rules[rule_count];
  char* save = nullptr;
  for (char* pair = strtok_r(text, ",", &save); pair != nullptr;
       pair = strtok_r(nullptr, ",", &save)) {
    char* eq = strchr(pair, '=');
    if (eq != nullptr) {
      *eq = '\0';
      SetField(rule, pair, eq + 1);
    }
  }
  if (rule->op != kNoOp) {
    ++rule_count;
  }
}

bool ProgramMatches() {
  const char* wanted = getenv("FAULT_INJECT_PROGRAM");
  if (wanted == nullptr) {
    wanted = "rostrix";
  }
  return strcmp(program_invocation_short_name, wanted) == 0;
}

__attribute__((constructor)) void Configure() {
  LoadRealFunctions();
  const char* text = getenv("FAULT_INJECT");
  if (text == nullptr || !ProgramMatches()) {
    return;
  }
  static char copy[4096];
  snprintf(copy, sizeof copy, "%s", text);
  char* save = nullptr;
  for (char* rule = strtok_r(copy, ";", &save); rule != nullptr;
       rule = strtok_r(nullptr, ";", &save)) {
    ParseRule(rule);
  }
  active = rule_count > 0;
}

const char* OpName(Op op) {
  static const char* const kNames[] = {"open", "read", "write", "close",
                                       "lock"};
  return kNames[op];
}

void LogFired(const Rule& rule, const char* what) {
  const char* log = getenv("FAULT_INJECT_LOG");
  if (log == nullptr) {
    return;
  }
  int fd = real_open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    return;
  }
  char line[400];
  int n = snprintf(line, sizeof line, "%s %s fd=%d call=%ld %s\n",
                   OpName(rule.op), rule.path, rule.fd, rule.calls_seen, what);
  if (n > 0) {
    real_write(fd, line,
               static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n)
                                                    : sizeof line - 1);
  }
  real_close(fd);
}

bool OnTarget(const Rule& rule, int fd) {
  if (rule.fd >= 0) {
    return fd == rule.fd;
  }
  return fd >= 0 && fd < kMaxFds && rule.fds[fd];
}

// The rule for a call of `op` on `fd`, counted; null when none applies.
Rule* Match(Op op, int fd) {
  for (int i = 0; i < rule_count; ++i) {
    if (rules[i].op == op && OnTarget(rules[i], fd)) {
      ++rules[i].calls_seen;
      return &rules[i];
    }
  }
  return nullptr;
}

// True when this counted call is the one that fails; sets errno.
bool FailsNow(Rule* rule) {
  if (rule->bytes >= 0 || rule->chunk >= 0 || rule->delay >= 0 ||
      rule->calls_seen != rule->call) {
    return false;
  }
  rule->fired = true;
  LogFired(*rule, strerror(rule->error));
  errno = rule->error;
  return true;
}

// Limits a transfer of `count` bytes by the rule's chunk size.
size_t Chunked(Rule* rule, size_t count) {
  if (rule == nullptr || rule->chunk <= 0 ||
      count <= static_cast<size_t>(rule->chunk)) {
    return count;
  }
  if (!rule->fired) {
    rule->fired = true;
    LogFired(*rule, "chunk");
  }
  return static_cast<size_t>(rule->chunk);
}

void NoteOpened(const char* path, int fd) {
  if (fd < 0 || fd >= kMaxFds) {
    return;
  }
  for (int i = 0; i < rule_count; ++i) {
    rules[i].fds[fd] =
        rules[i].path[0] != '\0' && strcmp(rules[i].path, path) == 0;
  }
}

// Applies the open rules for `path`; true when this open must fail.
bool OpenFails(const char* path) {
  for (int i = 0; i < rule_count; ++i) {
    Rule* rule = &rules[i];
    if (rule->op == kOpen && strcmp(rule->path, path) == 0) {
      ++rule->calls_seen;
      if (FailsNow(rule)) {
        return true;
      }
    }
  }
  return false;
}

int Opened(const char* path, int fd) {
  if (active) {
    NoteOpened(path, fd);
  }
  return fd;
}

mode_t ModeArgument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
}

ssize_t WriteLimited(Rule* rule, int fd, const void* data, size_t count) {
  if (rule->bytes_passed >= rule->bytes) {
    if (!rule->fired) {
      rule->fired = true;
      LogFired(*rule, strerror(rule->error));
    }
    errno = rule->error;
    return -1;
  }
  size_t room = static_cast<size_t>(rule->bytes - rule->bytes_passed);
  ssize_t n = real_write(fd, data, count < room ? count : room);
  if (n > 0) {
    rule->bytes_passed += n;
  }
  return n;
}

// Holds back the K-th lock call of a rule with a delay.
void DelayLock(int fd) {
  Rule* rule = Match(kLock, fd);
  if (rule == nullptr || rule->delay < 0 || rule->calls_seen != rule->call) {
    return;
  }
  rule->fired = true;
  LogFired(*rule, "delay");
  struct timespec wait = {rule->delay / 1000, (rule->delay % 1000) * 1000000};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace

extern "C" {

int fcntl(int fd, int command, ...) {
  LoadRealFunctions();
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (active && command == F_OFD_SETLK) {
    DelayLock(fd);
  }
  return real_fcntl(fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);
  va_end(args);
  return fcntl(fd, command, argument);
}

int open(const char* path, int flags, ...) {
  LoadRealFunctions();
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (active && OpenFails(path)) {
    return -1;
  }
  return Opened(path, real_open(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return open(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  LoadRealFunctions();
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (active && OpenFails(path)) {
    return -1;
  }
  return Opened(path, real_openat(dir, path, flags, mode));
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return openat(dir, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t count) {
  LoadRealFunctions();
  Rule* rule = active ? Match(kRead, fd) : nullptr;
  if (rule != nullptr && FailsNow(rule)) {
    return -1;
  }
  return real_read(fd, buffer, Chunked(rule, count));
}

ssize_t write(int fd, const void* data, size_t count) {
  LoadRealFunctions();
  Rule* rule = active ? Match(kWrite, fd) : nullptr;
  if (rule != nullptr && rule->bytes >= 0) {
    return WriteLimited(rule, fd, data, count);
  }
  if (rule != nullptr && FailsNow(rule)) {
    return -1;
  }
  return real_write(fd, data, Chunked(rule, count));
}

int close(int fd) {
  LoadRealFunctions();
  Rule* rule = active ? Match(kClose, fd) : nullptr;
  bool fails = rule != nullptr && FailsNow(rule);
  int saved = errno;
  int result = real_close(fd);
  if (active && fd >= 0 && fd < kMaxFds) {
    for (int i = 0; i < rule_count; ++i) {
      rules[i].fds[fd] = false;
    }
  }
  if (fails) {
    errno = saved;
    return -1;
  }
  return result;
}

}  // extern "C"
