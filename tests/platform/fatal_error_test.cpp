#include <gtest/gtest.h>

#include <cerrno>

#include "platform/fatal_error.h"

namespace vostek {
namespace {

TEST(FatalError, ReportLine) {
  const FatalError e{53, 0x1A2B, 0x00C3};
  EXPECT_EQ(FatalReportLine(e), "File not found in module VUTS22   at address 1A2B:00C3");
  EXPECT_EQ(FatalReportLine(FatalError{99, 0, 0xFFFF}), "Unprintable error in module VUTS22   at address 0000:FFFF");
}

TEST(FatalError, Messages) {
  struct Case {
    int n;
    const char* text;
  };
  const Case cases[] = {{5, "Illegal function call"}, {6, "Overflow"}, {7, "Out of memory"},
                        {52, "Bad file name or number"}, {53, "File not found"}, {54, "Bad file mode"},
                        {55, "File already open"}, {57, "Device I/O error"}, {61, "Disk full"},
                        {62, "Input past end of file"}, {64, "Bad file name"}, {67, "Too many files"},
                        {70, "Permission denied"}, {71, "Disk not ready"}, {72, "Disk-media error"},
                        {75, "Path/File access error"}, {76, "Path not found"}, {0, "Unprintable error"},
                        {58, "Unprintable error"}, {255, "Unprintable error"}};
  for (const Case& c : cases) EXPECT_EQ(ErrorMessage(c.n), c.text) << c.n;
}

FatalError Raise(int n) {
  try {
    RaiseFatalError(n);
  } catch (const FatalError& e) {
    return e;
  }
  return {};
}

TEST(FatalError, LocationIsStablePerPlace) {
  const FatalError a = Raise(5), b = Raise(5);
  EXPECT_EQ(a.number, 5);
  EXPECT_EQ(a.segment, b.segment);
  EXPECT_EQ(a.offset, b.offset);
  FatalError c;
  try {
    RaiseFatalError(6);
  } catch (const FatalError& e) {
    c = e;
  }
  EXPECT_NE(a.offset, c.offset);
}

TEST(FatalError, FileErrors) {
  EXPECT_EQ(FileErrorFromErrno(ENOENT), 53);
  EXPECT_EQ(FileErrorFromErrno(EACCES), 70);
  EXPECT_EQ(FileErrorFromErrno(ENOSPC), 61);
  EXPECT_EQ(FileErrorFromErrno(EMFILE), 67);
  EXPECT_EQ(FileErrorFromErrno(ENOTDIR), 76);
  EXPECT_EQ(FileErrorFromErrno(EIO), 57);
}

}  // namespace
}  // namespace vostek
