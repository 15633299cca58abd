// The platform layer on Windows: the program's own calls map one to one onto
// the Windows API, and every code is GetLastError's. File sharing is the
// system's own: the share values given to CreateFileA do all the guarding.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

std::string command_line;
std::string exact_command_line;
HANDLE standard_input = nullptr;
HANDLE standard_output = nullptr;
HANDLE error_output = nullptr;
// Set once standard input is the file the program reads.
bool standard_input_held = false;
// A second handle on standard input's file, opened so that others may not
// write it: the handle the shell gave may allow that.
HANDLE standard_input_guard = INVALID_HANDLE_VALUE;

// One call of ReadFile or WriteFile moves at most this many bytes.
constexpr std::size_t kMaxTransfer = 1u << 30;

HANDLE ToHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

FileHandle FromHandle(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

int Open(const std::string& name, DWORD access, DWORD share, DWORD disposition,
         FileHandle* file) {
  *file = kNoFile;
  HANDLE handle = ::CreateFileA(name.c_str(), access, share, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return static_cast<int>(::GetLastError());
  }
  *file = FromHandle(handle);
  return 0;
}

// Whether `a` and `b` are disk files and the same file, by volume and file
// id. These need no access to the file, which a handle for writing alone
// may lack. A volume serial number of 0 counts as unknown and matches any:
// Wine cannot tell the volume of a handle it made from a Unix descriptor.
bool SameDiskFile(HANDLE a, HANDLE b) {
  FILE_ID_INFO ia;
  FILE_ID_INFO ib;
  if (::GetFileType(a) != FILE_TYPE_DISK ||
      ::GetFileType(b) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandleEx(a, FileIdInfo, &ia, sizeof ia) ||
      !::GetFileInformationByHandleEx(b, FileIdInfo, &ib, sizeof ib)) {
    return false;
  }
  bool same_volume = ia.VolumeSerialNumber == ib.VolumeSerialNumber ||
                     ia.VolumeSerialNumber == 0 || ib.VolumeSerialNumber == 0;
  return same_volume &&
         std::memcmp(&ia.FileId, &ib.FileId, sizeof ia.FileId) == 0;
}

// Whether `file` is the file a standard stream holds: standard output or
// error, or standard input once it is the file the program reads.
bool HeldByStandardStream(HANDLE file) {
  return SameDiskFile(file, standard_output) ||
         SameDiskFile(file, error_output) ||
         (standard_input_held && SameDiskFile(file, standard_input));
}

// Whether `name` names a file a standard stream holds. Asks with no access
// at all and every share allowed, so that the question itself is never
// refused and changes nothing.
bool NamesStandardStreamFile(const std::string& name) {
  bool any_disk_file =
      ::GetFileType(standard_output) == FILE_TYPE_DISK ||
      ::GetFileType(error_output) == FILE_TYPE_DISK ||
      (standard_input_held && ::GetFileType(standard_input) == FILE_TYPE_DISK);
  if (!any_disk_file) {
    return false;
  }
  HANDLE probe = ::CreateFileA(
      name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    return false;
  }
  bool held = HeldByStandardStream(probe);
  ::CloseHandle(probe);
  return held;
}

// A disk full midway through a block leaves part of it in the file. That
// part is taken back, so that a failed block is lost whole and the file
// ends where the last complete block ended.
void TakeBackPartialWrite(HANDLE handle, std::size_t written) {
  if (written == 0 || ::GetFileType(handle) != FILE_TYPE_DISK) {
    return;
  }
  LARGE_INTEGER back;
  back.QuadPart = -static_cast<LONGLONG>(written);
  if (::SetFilePointerEx(handle, back, nullptr, FILE_CURRENT)) {
    ::SetEndOfFile(handle);
  }
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return ::GetConsoleMode(handle, &mode) != 0;
}

// `length` characters at `wide` in code page `to`, with no nearest fit: a
// character without an exact counterpart becomes '?' and clears *exact.
std::string FromWide(const wchar_t* wide, int length, UINT to, bool* exact) {
  *exact = true;
  if (length == 0) {
    return std::string();
  }
  // UTF-8 holds every character, and takes neither the flag nor the
  // default character.
  bool utf8 = to == CP_UTF8;
  DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* default_char = utf8 ? nullptr : "?";
  BOOL used_default = FALSE;
  BOOL* used = utf8 ? nullptr : &used_default;
  int size = ::WideCharToMultiByte(to, flags, wide, length, nullptr, 0,
                                   default_char, used);
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(to, flags, wide, length, text.data(), size,
                        default_char, used);
  // A failed call (a code page that takes no default character) converts
  // nothing exactly.
  *exact = size > 0 && !used_default;
  return text;
}

// `text` from code page `from` into code page `to`, as FromWide does; a
// byte sequence that is no character of `from` clears *exact as well.
std::string Recode(std::string_view text, UINT from, UINT to, bool* exact) {
  int length = static_cast<int>(text.size());
  DWORD flags = MB_ERR_INVALID_CHARS;
  int wide_length =
      ::MultiByteToWideChar(from, flags, text.data(), length, nullptr, 0);
  bool valid = wide_length != 0 || length == 0;
  if (!valid) {
    flags = 0;
    wide_length =
        ::MultiByteToWideChar(from, flags, text.data(), length, nullptr, 0);
  }
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  ::MultiByteToWideChar(from, flags, text.data(), length, wide.data(),
                        wide_length);
  std::string result = FromWide(wide.data(), wide_length, to, exact);
  *exact = *exact && valid;
  return result;
}

}  // namespace

// The system keeps the command line itself; argv is a copy the C runtime has
// already cut by rules of its own, so it is not used.
void StartProcess(int, char**) {
  const char* text = ::GetCommandLineA();
  command_line = text != nullptr ? text : "";
  // The system's own, from which GetCommandLineA is made with nearest fits.
  const wchar_t* wide = ::GetCommandLineW();
  bool exact;
  exact_command_line =
      wide != nullptr ? FromWide(wide, lstrlenW(wide), ::GetACP(), &exact) : "";
  // A missing standard stream is a null handle: I/O on it fails with 6, and
  // GetFileType cannot tell its kind.
  standard_input = ::GetStdHandle(STD_INPUT_HANDLE);
  standard_output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  error_output = ::GetStdHandle(STD_ERROR_HANDLE);
}

const std::string& CommandLineText() { return command_line; }

const char* NextChar(const char* p) { return ::CharNextA(p); }

const std::string& ExactCommandLineText() { return exact_command_line; }

bool IsSystemHelpOption(const std::string& argument) {
  return argument == "/?";
}

// A console hands over what is typed in its input code page (the OEM code
// page, 437 or 850 in the West), while files are opened by names in the
// ANSI code page (1252): the same accented letter is another byte in each.
int TypedNameToSystem(std::string* name) {
  bool exact = true;
  UINT console = ::GetConsoleCP();
  if (IsConsole(standard_input) && console != ::GetACP()) {
    *name = Recode(*name, console, ::GetACP(), &exact);
  }
  if (name->size() >= 2 && name->front() == '"' && name->back() == '"') {
    *name = name->substr(1, name->size() - 2);
  }
  return exact ? 0 : kErrorInvalidName;
}

std::string NameForConsole(std::string_view name) {
  UINT console = ::GetConsoleOutputCP();
  if (!IsConsole(standard_output) || console == ::GetACP()) {
    return std::string(name);
  }
  bool exact;
  return Recode(name, ::GetACP(), console, &exact);
}

std::string Utf8Spelling(std::string_view text) {
  UINT ansi = ::GetACP();
  if (ansi == CP_UTF8) {
    return std::string();
  }
  bool exact;
  std::string utf8 = Recode(text, ansi, CP_UTF8, &exact);
  if (!exact || utf8 == text) {
    return std::string();
  }
  return utf8;
}

std::string ShellWord(std::string_view word) {
  // What cmd.exe reads as more than the name's own characters; a Windows
  // name holds no double quote, so quotes around it are always enough.
  if (!word.empty() &&
      word.find_first_of(" \t&|<>()^,;=%!") == std::string::npos) {
    return std::string(word);
  }
  return "\"" + std::string(word) + "\"";
}

FileHandle StandardInputHandle() { return FromHandle(standard_input); }

FileHandle StandardOutputHandle() { return FromHandle(standard_output); }

FileHandle StandardErrorHandle() { return FromHandle(error_output); }

// A typed name loses a pair of quotes, and each of its characters may take
// up to the console code page's longest character in bytes before it is
// converted.
std::size_t TypedNameBound(std::size_t limit) {
  CPINFO info;
  UINT width = 1;
  if (IsConsole(standard_input) && ::GetCPInfo(::GetConsoleCP(), &info)) {
    width = std::max<UINT>(info.MaxCharSize, 1);
  }
  return limit * width + 2;
}

bool StreamWritesFile(FileHandle stream, const std::string& name) {
  HANDLE out = ToHandle(stream);
  if (::GetFileType(out) != FILE_TYPE_DISK) {
    return false;
  }
  if (name.empty()) {
    return SameDiskFile(out, standard_input);
  }
  HANDLE probe = ::CreateFileA(
      name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    return false;
  }
  bool same = SameDiskFile(out, probe);
  ::CloseHandle(probe);
  return same;
}

// A standard stream redirected to a file is a handle like any other, and
// the share values below refuse it whenever it may write the file. A handle
// that came without a share mode (Wine gives one to each descriptor a Unix
// shell hands over) is not refused by them, so the standard streams are
// compared by hand as well: standard output and error count as writers.
int OpenForReading(const std::string& name, FileHandle* file) {
  *file = kNoFile;
  if (NamesStandardStreamFile(name)) {
    return kErrorSharingViolation;
  }
  return Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, file);
}

int HoldStandardInputForReading() {
  if (HeldByStandardStream(standard_input)) {
    return kErrorSharingViolation;
  }
  if (::GetFileType(standard_input) == FILE_TYPE_DISK &&
      standard_input_guard == INVALID_HANDLE_VALUE) {
    standard_input_guard =
        ::ReOpenFile(standard_input, GENERIC_READ, FILE_SHARE_READ, 0);
    // A writer elsewhere refuses the guard; a handle that cannot be opened
    // again at all keeps the comparisons above.
    if (standard_input_guard == INVALID_HANDLE_VALUE &&
        ::GetLastError() == ERROR_SHARING_VIOLATION) {
      return kErrorSharingViolation;
    }
  }
  standard_input_held = true;
  return 0;
}

// Standard output holds its file for writing already: a later open of it
// by another run, which allows no other writer, is refused by the system.
int HoldStandardOutputForWriting() {
  if (standard_input_held && SameDiskFile(standard_output, standard_input)) {
    return kErrorSharingViolation;
  }
  return 0;
}

int CreateForWriting(const std::string& name, FileHandle* file) {
  *file = kNoFile;
  if (NamesStandardStreamFile(name)) {
    return kErrorSharingViolation;
  }
  return Open(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, file);
}

int TestForReading(const std::string& name, bool* readable) {
  FileHandle file;
  *readable = Open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   OPEN_EXISTING, &file) == 0;
  return *readable ? CloseFile(file) : 0;
}

bool FileExists(const std::string& name) {
  DWORD attributes = ::GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

FileKind QueryFileKind(FileHandle file) {
  switch (::GetFileType(ToHandle(file))) {
  case FILE_TYPE_CHAR:
    return FileKind::kCharDevice;
  case FILE_TYPE_PIPE:
    return FileKind::kPipe;
  case FILE_TYPE_DISK:
    return FileKind::kDisk;
  default:
    return FileKind::kUnknown;
  }
}

int ReadFile(FileHandle file, char* buffer, std::size_t capacity,
             std::size_t* count) {
  *count = 0;
  DWORD ask = static_cast<DWORD>(std::min(capacity, kMaxTransfer));
  DWORD got = 0;
  if (!::ReadFile(ToHandle(file), buffer, ask, &got, nullptr)) {
    return static_cast<int>(::GetLastError());
  }
  *count = got;
  return 0;
}

int WriteFile(FileHandle file, const char* data, std::size_t count) {
  std::size_t written = 0;
  while (count > 0) {
    DWORD ask = static_cast<DWORD>(std::min(count, kMaxTransfer));
    DWORD done = 0;
    int code = 0;
    if (!::WriteFile(ToHandle(file), data, ask, &done, nullptr)) {
      code = static_cast<int>(::GetLastError());
    } else if (done == 0) {
      code = kErrorDiskFull;  // no progress: nothing more will fit
    }
    // A failed call may still have taken some bytes.
    written += done;
    if (code != 0) {
      TakeBackPartialWrite(ToHandle(file), written);
      return code;
    }
    data += done;
    count -= done;
  }
  return 0;
}

int CloseFile(FileHandle file) {
  if (!::CloseHandle(ToHandle(file))) {
    return static_cast<int>(::GetLastError());
  }
  return 0;
}

void ExitImmediately(int status) { ::ExitProcess(static_cast<UINT>(status)); }

}  // namespace platform
