// The platform layer on Windows: the program's own calls map one to one onto
// the Windows API, and every code is GetLastError's. File sharing is the
// system's own: the share values given to CreateFileA do all the guarding.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

namespace platform {

namespace {

std::string command_line;
HANDLE standard_input = nullptr;
HANDLE standard_output = nullptr;

// One call of ReadFile or WriteFile moves at most this many bytes.
constexpr std::size_t kMaxTransfer = 1u << 30;

HANDLE ToHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

FileHandle FromHandle(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

// CreateFileA would see a name only up to its NUL byte and open a file the
// user never named: such a name is refused before the system sees it.
bool HasNulByte(const std::string& name) {
  return name.find('\0') != std::string::npos;
}

int Open(const std::string& name, DWORD access, DWORD share, DWORD disposition,
         FileHandle* file) {
  *file = kNoFile;
  if (HasNulByte(name)) {
    return kErrorInvalidName;
  }
  HANDLE handle = ::CreateFileA(name.c_str(), access, share, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return static_cast<int>(::GetLastError());
  }
  *file = FromHandle(handle);
  return 0;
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

}  // namespace

// The system keeps the command line itself; argv is a copy the C runtime has
// already cut by rules of its own, so it is not used.
void StartProcess(int, char**) {
  const char* text = ::GetCommandLineA();
  command_line = text != nullptr ? text : "";
  // A missing standard stream is a null handle: I/O on it fails with 6, and
  // GetFileType cannot tell its kind.
  standard_input = ::GetStdHandle(STD_INPUT_HANDLE);
  standard_output = ::GetStdHandle(STD_OUTPUT_HANDLE);
}

const std::string& CommandLineText() { return command_line; }

const char* NextChar(const char* p) { return ::CharNextA(p); }

FileHandle StandardInput() { return FromHandle(standard_input); }

FileHandle StandardOutput() { return FromHandle(standard_output); }

int OpenForReading(const std::string& name, FileHandle* file) {
  return Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, file);
}

int CreateForWriting(const std::string& name, FileHandle* file) {
  return Open(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, file);
}

int OpenForPresenceTest(const std::string& name, FileHandle* file) {
  return Open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
              OPEN_EXISTING, file);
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

void ExitProcess(int status) { ::ExitProcess(static_cast<UINT>(status)); }

}  // namespace platform
