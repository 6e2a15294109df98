// The fatal report: its line, messages, places and escaped exceptions.
#include "platform/fatal_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>

namespace vostek {
namespace {

TEST(FatalError, ReportLine) {
  const FatalError e{53, 0x1A2B, 0x00C3};
  // Segment and offset are printed as four upper-case hexadecimal digits with leading zeros, so
  // 0x00C3 becomes 00C3. The run of blanks after the module name is part of the expected text.
  EXPECT_EQ(FatalReportLine(e), "File not found in module VUTS22   at address 1A2B:00C3");
  EXPECT_EQ(FatalReportLine(FatalError{99, 0, 0xFFFF}), "Unprintable error in module VUTS22   at address 0000:FFFF");
}

TEST(FatalError, Messages) {
  struct Case {
    int n;
    const char* text;
  };
  // The last entries, 0, 58 and 255, stand for numbers without a message of their own and share
  // the fallback text.
  const Case cases[] = {{5, "Illegal function call"},    {6, "Overflow"},           {7, "Out of memory"},
                        {52, "Bad file name or number"}, {53, "File not found"},    {54, "Bad file mode"},
                        {55, "File already open"},       {57, "Device I/O error"},  {61, "Disk full"},
                        {62, "Input past end of file"},  {64, "Bad file name"},     {67, "Too many files"},
                        {70, "Permission denied"},       {71, "Disk not ready"},    {72, "Disk-media error"},
                        {75, "Path/File access error"},  {76, "Path not found"},    {0, "Unprintable error"},
                        {58, "Unprintable error"},       {255, "Unprintable error"}};
  for (const Case& c : cases) EXPECT_EQ(ErrorMessage(c.n), c.text) << c.n;
}

// Holds one call to RaiseFatalError, so every error raised through this helper comes from the same
// place in the source, whatever its number.
FatalError Raise(int n) {
  try {
    RaiseFatalError(n);
  } catch (const FatalError& e) {
    return e;
  }
  // Reached only if RaiseFatalError returns instead of throwing.
  return {};
}

TEST(FatalError, LocationIsStablePerPlace) {
  const FatalError a = Raise(5), b = Raise(5);
  EXPECT_EQ(a.number, 5);
  EXPECT_EQ(a.segment, b.segment);
  EXPECT_EQ(a.offset, b.offset);
  FatalError c;
  try {
    // Called directly because Raise(6) would report the helper's place again. This call stands
    // elsewhere, so its offset must differ from the one in `a`.
    RaiseFatalError(6);
  } catch (const FatalError& e) {
    c = e;
  }
  EXPECT_NE(a.offset, c.offset);
}

// The DOS error each system refusal stands for, as the table of error numbers
// names it: a refused access is 75, "Permission denied" only a locked file.
TEST(FatalError, FileErrors) {
  struct Case {
    const char* name;
    int errnoValue;
    int number;
    const char* message;
  };
  // Several system errors share a DOS number: a full disk, a used-up quota and a file grown too
  // large all become 61. The name is kept as text because errno constants are plain integers and
  // would not identify a failing case.
  const Case cases[] = {
      {"ENOENT", ENOENT, 53, "File not found"},
      {"EACCES", EACCES, 75, "Path/File access error"},
      {"EPERM", EPERM, 75, "Path/File access error"},
      {"EROFS", EROFS, 75, "Path/File access error"},
      {"EISDIR", EISDIR, 75, "Path/File access error"},
      {"ETXTBSY", ETXTBSY, 70, "Permission denied"},
      {"EAGAIN", EAGAIN, 70, "Permission denied"},
      {"ENOSPC", ENOSPC, 61, "Disk full"},
      {"EDQUOT", EDQUOT, 61, "Disk full"},
      {"EFBIG", EFBIG, 61, "Disk full"},
      {"EMFILE", EMFILE, 67, "Too many files"},
      {"ENFILE", ENFILE, 67, "Too many files"},
      {"ENOTDIR", ENOTDIR, 76, "Path not found"},
      {"ENAMETOOLONG", ENAMETOOLONG, 64, "Bad file name"},
      {"EIO", EIO, 57, "Device I/O error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileErrorFromErrno(c.errnoValue), c.number) << c.name;
    EXPECT_EQ(ErrorMessage(FileErrorFromErrno(c.errnoValue)), c.message) << c.name;
  }
}

// What escapes the game without being a FatalError still gets a numbered report.
TEST(FatalError, EscapedExceptions) {
  struct Case {
    const char* name;
    // An exception_ptr can hold any exception type, which lets unrelated classes share one table.
    std::exception_ptr escaped;
    int number;
    const char* message;
  };
  // Errors carrying a system code are reported by that code, memory and length failures as 7, and
  // the rest as 5. The last case shows why the code's category counts: io_errc::stream has the
  // value 1, which is also EPERM on Linux, and reading it as an errno would give 75 instead of 5.
  const Case cases[] = {
      {"bad_alloc", std::make_exception_ptr(std::bad_alloc()), 7, "Out of memory"},
      {"length_error", std::make_exception_ptr(std::length_error("too long")), 7, "Out of memory"},
      {"system_error ENOSPC", std::make_exception_ptr(std::system_error(ENOSPC, std::generic_category())), 61,
       "Disk full"},
      {"filesystem_error EACCES",
       std::make_exception_ptr(
           std::filesystem::filesystem_error("x", std::error_code(EACCES, std::generic_category()))),
       75, "Path/File access error"},
      {"runtime_error", std::make_exception_ptr(std::runtime_error("library")), 5, "Illegal function call"},
      {"future_error", std::make_exception_ptr(std::system_error(std::make_error_code(std::io_errc::stream))), 5,
       "Illegal function call"},
  };
  for (const Case& c : cases) {
    const FatalError e = FatalErrorOfException(c.escaped);
    // The number alone is compared with the table; the segment and offset are left unchecked.
    EXPECT_EQ(e.number, c.number) << c.name;
    EXPECT_EQ(ErrorMessage(e.number), c.message) << c.name;
  }
}

}  // namespace
}  // namespace vostek
