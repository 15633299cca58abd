// The platform layer on Linux and other POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_error.h"

namespace platform {

int PosixError(int err, IoDirection direction) {
  switch (err) {
  case 0:
    return 0;
  case ENOENT:
    return kErrorFileNotFound;
  case ENOTDIR:
    return kErrorPathNotFound;
  case EACCES:
  case EPERM:
  case EISDIR:
    return kErrorAccessDenied;
  case EBADF:
    return kErrorInvalidHandle;
  case ENOMEM:
    return kErrorNotEnoughMemory;
  case EROFS:
    return kErrorWriteProtect;
  case EIO:
    return direction == IoDirection::kWrite ? kErrorWriteFault
                                            : kErrorReadFault;
  case ENOSPC:
  case EDQUOT:
    return kErrorDiskFull;
  case EPIPE:
    return direction == IoDirection::kWrite ? kErrorNoData : kErrorBrokenPipe;
  case ENAMETOOLONG:
    return kErrorFilenameTooLong;
  case EMFILE:
  case ENFILE:
    return kErrorTooManyOpenFiles;
  case EFBIG:
    return kErrorFileTooLarge;
  case EINVAL:
    return kErrorInvalidParameter;
  default:
    return kErrorGenFailure;
  }
}

namespace {

std::string command_line;
bool stream_was_closed[3];

// Both share rules live on one byte far beyond any real data: a reader takes
// a shared lock on it (others may read, nobody may write), a writer an
// exclusive one (nobody else may open it). Open-file-description locks
// conflict between two opens in one process as well as between processes.
constexpr off_t kShareByte = std::numeric_limits<off_t>::max() - 1;

// The regular files this process holds open, so that the share rule holds
// inside the process even on a file system without lock support. The
// standard streams that are regular files are among them: they hold no lock
// (their open file descriptions may be shared with the shell), but every
// open this process makes must respect them.
struct OpenFile {
  int fd;
  dev_t device;
  ino_t inode;
  bool writing;
};
std::vector<OpenFile> open_files;

// Second opens of the files behind standard input and output, which carry
// their share locks against other runs. The streams' own open file
// descriptions may be shared with the shell, which would keep a lock taken
// on them alive after this run has ended.
int standard_lock[2] = {-1, -1};

bool FolderOfPathExists(const std::string& name) {
  std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) {
    return true;
  }
  std::string folder = slash == 0 ? "/" : name.substr(0, slash);
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int OpenError(int err, const std::string& name) {
  if (err == ENOENT && !FolderOfPathExists(name)) {
    return kErrorPathNotFound;
  }
  return PosixError(err, IoDirection::kOther);
}

// Takes the share lock; false when another open of the file conflicts. A
// file system without lock support leaves only the in-process check.
bool TakeShareLock(int fd, bool writing) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = writing ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareByte;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) {
    return true;
  }
  return errno != EAGAIN && errno != EACCES;
}

// Whether an open of the file `st` for `writing` conflicts with one this
// process holds, other than descriptors `except` and `also_except`.
bool ConflictsInProcess(const struct stat& st, bool writing, int except = -1,
                        int also_except = -1) {
  for (const OpenFile& f : open_files) {
    if (f.fd != except && f.fd != also_except && f.device == st.st_dev &&
        f.inode == st.st_ino && (writing || f.writing)) {
      return true;
    }
  }
  return false;
}

// Applies the share rule to a freshly opened regular file; 0 when it holds.
int ShareRegularFile(int fd, const struct stat& st, bool writing) {
  if (ConflictsInProcess(st, writing) || !TakeShareLock(fd, writing)) {
    return kErrorSharingViolation;
  }
  open_files.push_back(OpenFile{fd, st.st_dev, st.st_ino, writing});
  return 0;
}

bool Holds(int fd) {
  for (const OpenFile& f : open_files) {
    if (f.fd == fd) {
      return true;
    }
  }
  return false;
}

// The regular file behind standard stream `fd`, if it is one.
bool StandardFile(int fd, struct stat* st) {
  return !stream_was_closed[fd] && fstat(fd, st) == 0 && S_ISREG(st->st_mode);
}

// Notes the standard streams that are regular files. Standard output and
// error count whatever their access (any open of their file for writing
// conflicts with them); standard input counts at start only when it may
// write, and as a reader once the program takes it as its input.
void NoteStandardFiles() {
  open_files.clear();
  for (int fd = 0; fd < 3; ++fd) {
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    if (!StandardFile(fd, &st) || flags < 0) {
      continue;
    }
    bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if (fd != STDIN_FILENO || writing) {
      open_files.push_back(OpenFile{fd, st.st_dev, st.st_ino, writing});
    }
  }
}

// Takes the share lock on a second open of the file behind standard
// stream `fd`. A stream that cannot be opened again (no /proc) keeps only
// the in-process rule.
int LockStandardFile(int fd, bool writing) {
  if (standard_lock[fd] >= 0) {
    return 0;
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  int flags = (writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
  int lock_fd;
  do {
    lock_fd = open(path.c_str(), flags);
  } while (lock_fd < 0 && errno == EINTR);
  if (lock_fd < 0) {
    return 0;
  }
  if (!TakeShareLock(lock_fd, writing)) {
    close(lock_fd);
    return kErrorSharingViolation;
  }
  standard_lock[fd] = lock_fd;
  return 0;
}

void Forget(int fd) {
  for (std::size_t i = 0; i < open_files.size(); ++i) {
    if (open_files[i].fd == fd) {
      open_files.erase(open_files.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// Opens `name` with `flags` and learns what it is. A folder is never a
// file to read or write (Windows refuses it with 5).
int OpenNamed(const std::string& name, int flags, int* fd, struct stat* st) {
  *fd = -1;
  do {
    *fd = open(name.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (*fd < 0 && errno == EINTR);
  if (*fd < 0) {
    return OpenError(errno, name);
  }
  if (fstat(*fd, st) != 0) {
    return PosixError(errno, IoDirection::kOther);
  }
  return S_ISDIR(st->st_mode) ? kErrorAccessDenied : 0;
}

// Hands out `fd` when `code` is 0; otherwise closes it and passes `code` on.
int Opened(int fd, int code, FileHandle* file) {
  *file = kNoFile;
  if (code != 0) {
    if (fd >= 0) {
      close(fd);
    }
    return code;
  }
  *file = fd;
  return 0;
}

void WaitFor(int fd, short events) {
  struct pollfd p;
  p.fd = fd;
  p.events = events;
  p.revents = 0;
  poll(&p, 1, -1);
}

// A disk full midway through a block leaves part of it in the file. That
// part is taken back, so that a failed block is lost whole and the file
// ends where the last complete block ended.
void TakeBackPartialWrite(int fd, std::size_t written) {
  struct stat st;
  if (written == 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return;
  }
  off_t end = lseek(fd, 0, SEEK_CUR);
  if (end < static_cast<off_t>(written)) {
    return;
  }
  off_t start = end - static_cast<off_t>(written);
  if (ftruncate(fd, start) == 0) {
    lseek(fd, start, SEEK_SET);
  }
}

bool NeedsQuotes(const char* arg) {
  if (*arg == '\0') {
    return true;
  }
  for (const char* c = arg; *c; ++c) {
    unsigned char b = static_cast<unsigned char>(*c);
    if (b >= 1 && b <= 32) {
      return true;
    }
  }
  return false;
}

}  // namespace

void StartProcess(int argc, char** argv) {
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      stream_was_closed[fd] = true;
      int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null_fd >= 0 && null_fd != fd) {
        dup2(null_fd, fd);
        close(null_fd);
      }
    }
  }
  NoteStandardFiles();
  signal(SIGPIPE, SIG_IGN);
  // Beyond a file-size limit a write then fails with EFBIG, reported as 223.
  signal(SIGXFSZ, SIG_IGN);
  command_line.clear();
  for (int i = 0; i < argc && argv != nullptr; ++i) {
    if (i > 0) {
      command_line += ' ';
    }
    bool quote = NeedsQuotes(argv[i]);
    if (quote) {
      command_line += '"';
    }
    command_line += argv[i];
    if (quote) {
      command_line += '"';
    }
  }
}

const std::string& CommandLineText() { return command_line; }

const char* NextChar(const char* p) { return *p ? p + 1 : p; }

// The arguments arrive as bytes, and names are bytes: nothing to convert.
const std::string& ExactCommandLineText() { return command_line; }

bool IsSystemHelpOption(const std::string&) { return false; }

int TypedNameToSystem(std::string*) { return 0; }

std::string NameForConsole(std::string_view name) { return std::string(name); }

std::string Utf8Spelling(std::string_view) { return std::string(); }

std::string ShellWord(std::string_view word) {
  // Letters, digits, these marks and bytes outside ASCII mean themselves to
  // a POSIX shell anywhere in a word.
  constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
      "%+,-./:@_";
  bool plain = !word.empty();
  for (char c : word) {
    plain = plain && (static_cast<unsigned char>(c) >= 0x80 ||
                      kPlain.find(c) != std::string_view::npos);
  }
  if (plain) {
    return std::string(word);
  }
  std::string quoted = "'";
  for (char c : word) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

FileHandle StandardInputHandle() { return STDIN_FILENO; }

FileHandle StandardOutputHandle() { return STDOUT_FILENO; }

FileHandle StandardErrorHandle() { return STDERR_FILENO; }

std::size_t TypedNameBound(std::size_t limit) { return limit; }

bool StreamWritesFile(FileHandle stream, const std::string& name) {
  // What the stream writes was noted at start, with the standard files.
  for (const OpenFile& out : open_files) {
    if (out.fd != static_cast<int>(stream) || !out.writing) {
      continue;
    }
    struct stat named;
    bool found = name.empty() ? StandardFile(STDIN_FILENO, &named)
                              : stat(name.c_str(), &named) == 0;
    return found && named.st_dev == out.device && named.st_ino == out.inode;
  }
  return false;
}

int OpenForReading(const std::string& name, FileHandle* file) {
  int fd;
  struct stat st;
  int code = OpenNamed(name, O_RDONLY, &fd, &st);
  if (code == 0 && S_ISREG(st.st_mode)) {
    code = ShareRegularFile(fd, st, false);
  }
  return Opened(fd, code, file);
}

int CreateForWriting(const std::string& name, FileHandle* file) {
  int fd;
  struct stat st;
  // No O_TRUNC: the file is emptied only once the share rule has passed.
  int code = OpenNamed(name, O_WRONLY | O_CREAT, &fd, &st);
  if (code == 0 && S_ISREG(st.st_mode)) {
    code = ShareRegularFile(fd, st, true);
    // The size is learnt under the lock: another run may have written the
    // file since it was opened. An empty file is not truncated: ext4 would
    // write out the whole new content at close.
    if (code == 0 && fstat(fd, &st) != 0) {
      code = PosixError(errno, IoDirection::kOther);
      Forget(fd);
    }
    if (code == 0 && st.st_size != 0 && ftruncate(fd, 0) != 0) {
      code = PosixError(errno, IoDirection::kWrite);
      Forget(fd);
    }
  }
  return Opened(fd, code, file);
}

int HoldStandardInputForReading() {
  struct stat st;
  if (!StandardFile(STDIN_FILENO, &st)) {
    return 0;
  }
  if (ConflictsInProcess(st, false, STDIN_FILENO)) {
    return kErrorSharingViolation;
  }
  int code = LockStandardFile(STDIN_FILENO, false);
  if (code == 0 && !Holds(STDIN_FILENO)) {
    open_files.push_back(OpenFile{STDIN_FILENO, st.st_dev, st.st_ino, false});
  }
  return code;
}

int HoldStandardOutputForWriting() {
  struct stat st;
  if (!StandardFile(STDOUT_FILENO, &st)) {
    return 0;
  }
  // Standard error may share the file (2>&1): the program writes nothing
  // there while standard output is usable.
  if (ConflictsInProcess(st, true, STDOUT_FILENO, STDERR_FILENO)) {
    return kErrorSharingViolation;
  }
  return LockStandardFile(STDOUT_FILENO, true);
}

int TestForReading(const std::string& name, bool* readable) {
  *readable = false;
  struct stat st;
  if (stat(name.c_str(), &st) != 0) {
    return 0;
  }
  // Opening a FIFO would release a writer that waits for a reader, and what
  // it wrote would go with this short-lived one.
  if (S_ISFIFO(st.st_mode)) {
    *readable = faccessat(AT_FDCWD, name.c_str(), R_OK, AT_EACCESS) == 0;
    return 0;
  }
  int fd;
  if (OpenNamed(name, O_RDONLY | O_NONBLOCK, &fd, &st) != 0) {
    if (fd >= 0) {
      close(fd);
    }
    return 0;
  }
  *readable = true;
  return CloseFile(fd);
}

bool FileExists(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

FileKind QueryFileKind(FileHandle file) {
  if (file >= 0 && file < 3 && stream_was_closed[file]) {
    return FileKind::kUnknown;
  }
  struct stat st;
  if (fstat(static_cast<int>(file), &st) != 0) {
    return FileKind::kUnknown;
  }
  if (S_ISCHR(st.st_mode)) {
    return FileKind::kCharDevice;
  }
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    return FileKind::kPipe;
  }
  return FileKind::kDisk;
}

int ReadFile(FileHandle file, char* buffer, std::size_t capacity,
             std::size_t* count) {
  *count = 0;
  if (file >= 0 && file < 3 && stream_was_closed[file]) {
    return kErrorInvalidHandle;
  }
  for (;;) {
    ssize_t n = read(static_cast<int>(file), buffer, capacity);
    if (n >= 0) {
      *count = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitFor(static_cast<int>(file), POLLIN);
      continue;
    }
    return PosixError(errno, IoDirection::kRead);
  }
}

int WriteFile(FileHandle file, const char* data, std::size_t count) {
  if (file >= 0 && file < 3 && stream_was_closed[file]) {
    return kErrorInvalidHandle;
  }
  std::size_t written = 0;
  while (count > 0) {
    ssize_t n = write(static_cast<int>(file), data, count);
    if (n > 0) {
      data += n;
      count -= static_cast<std::size_t>(n);
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitFor(static_cast<int>(file), POLLOUT);
      continue;
    }
    int code = n == 0 ? kErrorDiskFull : PosixError(errno, IoDirection::kWrite);
    TakeBackPartialWrite(static_cast<int>(file), written);
    return code;
  }
  return 0;
}

int CloseFile(FileHandle file) {
  int fd = static_cast<int>(file);
  Forget(fd);
  // A failed close reports a deferred write or read error, as the file was
  // open for.
  int flags = fcntl(fd, F_GETFL);
  IoDirection direction = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY
                              ? IoDirection::kWrite
                              : IoDirection::kRead;
  // After EINTR the descriptor is already released on Linux: not a failure.
  if (close(fd) != 0 && errno != EINTR) {
    return PosixError(errno, direction);
  }
  return 0;
}

void ExitImmediately(int status) { _exit(status); }

}  // namespace platform
