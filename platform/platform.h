// The operating-system seam: the few services the program needs from the
// system, as plain functions that return 0 or a system error code. The codes
// are the ones a Windows user would see (2 file not found, 3 path not found,
// 5 access denied, 32 sharing violation, 112 disk full, ...), on every OS, so
// report numbers and exit statuses do not depend on the platform.
// One implementation per OS (platform_posix.cc, platform_win32.cc), chosen
// by the build; no OS type or header appears here. A file name passed here
// holds no NUL byte: the system would read it only up to that byte, and
// refusing such a name is the caller's rule.
#ifndef ROSTRIX_PLATFORM_PLATFORM_H_
#define ROSTRIX_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// An open file, stream or device.
using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

// What kind of object an open handle refers to.
enum class FileKind {
  kCharDevice,  // a terminal, /dev/null, /dev/full, the Windows console
  kPipe,        // a pipe, FIFO or socket
  kDisk,        // a regular file or block device
  kUnknown,     // the system cannot tell (or the handle is not usable)
};

// Every code the program reports, in one place. The system error codes,
// by their Windows names:
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorTooManyOpenFiles = 4;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorInvalidHandle = 6;
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kErrorInvalidData = 13;
constexpr int kErrorWriteProtect = 19;
constexpr int kErrorWriteFault = 29;
constexpr int kErrorReadFault = 30;
constexpr int kErrorGenFailure = 31;  // a device is not functioning
constexpr int kErrorSharingViolation = 32;
constexpr int kErrorFileExists = 80;
constexpr int kErrorInvalidParameter = 87;
constexpr int kErrorBrokenPipe = 109;
constexpr int kErrorDiskFull = 112;
constexpr int kErrorInvalidName = 123;
constexpr int kErrorFilenameTooLong = 206;
constexpr int kErrorFileTooLarge = 223;
constexpr int kErrorNoData = 232;
// The run-time library's own numbers, which no system call gives: an object
// opened for writing is of a kind the system cannot tell; memory ran out.
constexpr int kErrorUnknownKind = 105;
constexpr int kErrorOutOfMemory = 203;

// The longest file name the program takes, in bytes: a longer one is
// refused with kErrorFilenameTooLong.
constexpr std::size_t kMaxNameLength = 63;

// Must run first: prepares the standard streams (a missing or closed one
// stays unusable: I/O on it fails, and no file the program opens takes its
// place), notes which of them are disk files, which file and whether held
// for writing (the share rule below counts them), and takes the command
// line. A write beyond a file-size limit fails with 223 instead of ending
// the process. Systems that keep the command line themselves (Windows)
// ignore argc/argv, which may then be null.
void StartProcess(int argc, char** argv);

// The whole command line as one 8-bit text, the program's own name first:
// the system's own where it keeps one; otherwise argv joined by blanks, with
// elements that are empty or hold a byte from 1 to 32 in double quotes.
const std::string& CommandLineText();

// The character after the one at `p` in the system's code page (one or two
// bytes); `p` itself at the end of the text.
const char* NextChar(const char* p);

// The command line as CommandLineText gives it, except that a character the
// system code page cannot hold stands here as '?', where CommandLineText
// holds the system's nearest fit (O for an omega): an argument that differs
// between the two would name a file the user never typed. The same text
// where the command line is 8-bit from the start (POSIX).
const std::string& ExactCommandLineText();

// Whether `argument` is the system's own way of asking a program for help:
// "/?" on Windows; nothing on POSIX, where it is a file name.
bool IsSystemHelpOption(const std::string& argument);

// Makes `name`, read from standard input, a name in the system code page.
// When standard input is a console that reads in a code page of its own
// (the OEM code page of a Windows console), the name is converted from it;
// bytes from a file or a pipe are kept as they are. Where a file name can
// hold no double quote (Windows), a name that begins and ends with one loses
// that pair, as a path dragged into a console window arrives quoted. Returns
// 0, or 123 when a character has no exact counterpart in the system code
// page: it then stands as '?'. On POSIX the name is left as it is: 0.
int TypedNameToSystem(std::string* name);

// How many bytes a name typed at standard input may take before it is
// converted by TypedNameToSystem, for a name of at most `limit` bytes after
// the conversion: `limit` where nothing is converted (POSIX); on Windows
// room for the console's longest characters and a pair of quotes. A
// longer line can hold no name of `limit` bytes, so its reading may stop
// there.
std::size_t TypedNameBound(std::size_t limit);

// `name`, in the system code page, as standard output is to show it: in the
// console's own code page when standard output is a console with one (a
// character the console lacks shown as '?'); the same bytes when it is a
// file, a pipe or a device, and always on POSIX.
std::string NameForConsole(std::string_view name);

// The UTF-8 spelling of `text`, a text from the command line in the system
// code page, when that differs from its bytes: on Windows the command line
// arrives in the ANSI code page (é is one byte), while a file saved as UTF-8
// spells the same text otherwise (é in two bytes). Empty when the two
// spellings are the same bytes (ASCII, or a system code page that is UTF-8)
// or the text is no text of the code page; always empty on POSIX, where the
// arguments are bytes and have no other spelling.
std::string Utf8Spelling(std::string_view text);

// `word` as one word of a command typed at the system's shell, standing for
// exactly these bytes: unchanged when the shell would leave it so; else, on
// POSIX in single quotes (a quote in it written '\''), on Windows in double
// quotes (a Windows name holds none).
std::string ShellWord(std::string_view word);

// The handles of the standard streams. Always valid; failures show on use.
FileHandle StandardInputHandle();
FileHandle StandardOutputHandle();
FileHandle StandardErrorHandle();

// Whether the standard stream `stream` (standard output's or standard
// error's handle) may write a disk file that is the file named `name`, or,
// for an empty name, the file of standard input: text written there would
// change that file. Any spelling of the name counts, links included. Keeps
// nothing open, never fails: false when it cannot tell.
bool StreamWritesFile(FileHandle stream, const std::string& name);

// The share rule: while the program reads a file, nobody may write it; while
// it writes a file, nobody else may open it. It counts every open of the
// file, by any name or link, in this or another run, and the standard
// streams the process was started with: whatever the shell redirected them
// to is held as they were opened (standard output and error for writing).

// Opens an existing file for reading. Others may read it meanwhile but not
// write it: a holder of the file for writing (a standard stream included)
// makes this fail with 32, and this open makes a later open for writing fail
// with 32. A folder gives 5.
int OpenForReading(const std::string& name, FileHandle* file);

// Takes standard input as the file the program reads, held from now on as
// OpenForReading holds a named file, against this run and every other: when
// it is a disk file, a standard stream of this run or an open of another
// run that holds the same file for writing makes this fail with 32, and
// CreateForWriting, here or in another run, refuses that file with 32
// afterwards. Not a disk file: always 0.
int HoldStandardInputForReading();

// Takes standard output as the file the program writes, held from now on
// as CreateForWriting holds a named file: when it is a disk file that
// standard input holds for reading, or that another run has open, this
// fails with 32, and every later open of that file by another run fails
// with 32. Nothing is emptied. Not a disk file: always 0.
int HoldStandardOutputForWriting();

// Creates `name` or empties an existing file of that name, for writing only.
// The share rule is checked before anything is emptied: when any open of
// the same file holds it for reading or writing, standard output and
// standard error included (and standard input once held for reading), this
// fails with 32 and the file keeps every byte. Whether there is anything to
// empty is learnt once the file is held, so that a run that wrote the file
// in between loses its bytes. A FIFO or character device is never
// truncated.
int CreateForWriting(const std::string& name, FileHandle* file);

// Learns whether `name` is an existing file that may be read, with no
// lasting effect: never creates, never blocks, denies nothing to others. A
// FIFO is judged by its directory entry and permissions alone and is not
// opened, so that a writer waiting on it loses nothing; any other file is
// opened for reading and closed again. A folder is no readable file.
// *readable is the answer, and a failed open is no failure. Returns 0, or
// the code of a failed close of the test's own descriptor.
int TestForReading(const std::string& name, bool* readable);

// True when a file (not a folder) named `name` exists, whether or not this
// process may read or write it; a symbolic link counts by what it points
// to, so a dangling one is no file. Opens nothing, never fails.
bool FileExists(const std::string& name);

// The kind of object `file` refers to. Never fails; kUnknown when the
// system cannot tell, which includes a standard stream that was closed at
// start.
FileKind QueryFileKind(FileHandle file);

// Reads up to `capacity` bytes. *count is 0 at the end of the data. Waits
// for data on a non-blocking stream; interrupted calls are retried.
int ReadFile(FileHandle file, char* buffer, std::size_t capacity,
             std::size_t* count);

// Writes all `count` bytes, continuing short writes. A pipe whose reader has
// gone gives 232, a full disk 112, a write beyond a file-size limit 223. When a
// disk file took part of the bytes before the failure, that part is taken back:
// the file ends as before.
int WriteFile(FileHandle file, const char* data, std::size_t count);

// Closes `file`. The standard streams must not be passed here.
int CloseFile(FileHandle file);

// Ends the process at once with `status`. Writes out no buffer of the
// program's: that is the caller's (see FlushOutputAndExit in io_check.h).
[[noreturn]] void ExitImmediately(int status);

}  // namespace platform

#endif  // ROSTRIX_PLATFORM_PLATFORM_H_
