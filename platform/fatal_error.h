#pragma once
// The game recovers from nothing: a failing operation throws FatalError with its
// DOS/BASIC error number, and only the program's entry point catches it to write
// the report, wait for a key, restore the start mode and exit with 255.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vostek {

class Display;
class Machine;

namespace error {

struct ErrorRow {
  int number;
  std::string_view message;
};

// BASIC's error numbers that the game can report, with their messages, in the
// order of their numbers. A number not listed is reported as "Unprintable error".
inline constexpr ErrorRow kErrorTable[] = {
    {5, "Illegal function call"},    {6, "Overflow"},          {7, "Out of memory"},
    {52, "Bad file name or number"}, {53, "File not found"},   {54, "Bad file mode"},
    {55, "File already open"},       {57, "Device I/O error"}, {61, "Disk full"},
    {62, "Input past end of file"},  {64, "Bad file name"},    {67, "Too many files"},
    {70, "Permission denied"},       {71, "Disk not ready"},   {72, "Disk-media error"},
    {75, "Path/File access error"},  {76, "Path not found"},
};

// The number of the row with `message`; a message not in the table does not compile.
consteval int NumberOf(std::string_view message) {
  for (const ErrorRow& row : kErrorTable) {
    if (row.message == message) return row.number;
  }
  throw "no error with this message";
}

// The numbers by name, as the code raises them.
inline constexpr int kIllegalFunctionCall = NumberOf("Illegal function call");
inline constexpr int kOverflow = NumberOf("Overflow");
inline constexpr int kOutOfMemory = NumberOf("Out of memory");
inline constexpr int kBadFileNameOrNumber = NumberOf("Bad file name or number");
inline constexpr int kFileNotFound = NumberOf("File not found");
inline constexpr int kBadFileMode = NumberOf("Bad file mode");
inline constexpr int kFileAlreadyOpen = NumberOf("File already open");
inline constexpr int kDeviceIoError = NumberOf("Device I/O error");
inline constexpr int kDiskFull = NumberOf("Disk full");
inline constexpr int kInputPastEnd = NumberOf("Input past end of file");
inline constexpr int kBadFileName = NumberOf("Bad file name");
inline constexpr int kTooManyFiles = NumberOf("Too many files");
inline constexpr int kPermissionDenied = NumberOf("Permission denied");
inline constexpr int kDiskNotReady = NumberOf("Disk not ready");
inline constexpr int kDiskMediaError = NumberOf("Disk-media error");
inline constexpr int kPathFileAccessError = NumberOf("Path/File access error");
inline constexpr int kPathNotFound = NumberOf("Path not found");

}  // namespace error

struct FatalError {
  int number = 0;
  // Stands in for the DOS code address: derived from the raising place in the
  // source, so it is the same for the same place in every build.
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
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
FatalError FatalErrorOfException(const std::exception_ptr& escaped, SourcePlace where = SourcePlace::Here());

// A closed standard output and a file-size limit become write errors (EPIPE,
// EFBIG) that the game handles, instead of signals that end it without a report.
void IgnoreOutputSignals();

}  // namespace vostek
