#pragma once
// The game recovers from nothing: a failing operation throws FatalError with its
// DOS/BASIC error number, and only the program's entry point catches it to write
// the report, wait for a key, restore the start mode and exit with 255.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace vostek {

class Display;
class Machine;

namespace error {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace error

struct FatalError {
  int number = 0;
  // Stands in for the DOS code address: derived from the raising place in the
  // source, so it is the same for the same place in every build.
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  // The file (or folder) the failing operation worked on, when it was one. The
  // report never names it; the plain words beside it do (fatal_words.h).
  std::filesystem::path file{};
};

// The place in the source that raises an error (filled in at the call site).
struct SourcePlace {
  const char* file;
  unsigned line;
  static constexpr SourcePlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// Ends the run: throws FatalError. `where` names the failing place.
[[noreturn]] void RaiseFatalError(int number, SourcePlace where = SourcePlace::Here());

// Runs `work`, which works on `file`: a FatalError from it that names no file
// names `file`.
template <class Work>
decltype(auto) WithFile(const std::filesystem::path& file, Work&& work) {
  try {
    return work();
  } catch (FatalError& error) {
    if (error.file.empty()) error.file = file;
    throw;
  }
}

// The message of an error number; "Unprintable error" for a number without one.
std::string_view ErrorMessage(int number);

// "File not found in module VUTS22   at address 1A2B:0C3D", without line ends.
std::string FatalReportLine(const FatalError& error);

// Writes the report to the console and over the screen; when the console is
// interactive, waits for a key pressed in the terminal or the window. The caller
// then restores the start mode and exits with 255.
void ReportFatalError(const FatalError& error, Machine& machine, Display& display);

// The error number a failing file operation reports for an errno value.
int FileErrorFromErrno(int errnoValue);

// The report for an exception that escaped the game without being a FatalError:
// an allocation failure (or a text asked to grow too long) is 7 "Out of memory",
// a system error carrying an errno is that file error, anything else is 5
// "Illegal function call", BASIC's error for an operation it cannot carry out.
FatalError FatalErrorOfException(std::exception_ptr escaped, SourcePlace where = SourcePlace::Here());

// A closed standard output and a file-size limit become write errors (EPIPE,
// EFBIG) that the game handles, instead of signals that end it without a report.
void IgnoreOutputSignals();

}  // namespace vostek
