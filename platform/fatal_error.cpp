// The fatal report: the error's message, its place in the program, and the text shown.
#include "platform/fatal_error.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/display.h"
#include "platform/machine.h"

namespace vostek {

namespace {

// FNV-1a over the file's own name (not its path), so the location is the same
// wherever the source tree lies.
std::uint16_t PlaceHash(std::string_view file) {
  const auto slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t h = 2166136261u;
  for (char c : file) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<std::uint16_t>((h >> 16) ^ (h & 0xFFFF));
}

FatalError FatalErrorAt(int number, SourcePlace where) {
  return FatalError{number, PlaceHash(where.file), static_cast<std::uint16_t>(where.line * 16)};
}

}  // namespace

void RaiseFatalError(int number, SourcePlace where) { throw FatalErrorAt(number, where); }

std::string_view ErrorMessage(int number) {
  for (const error::ErrorRow& row : error::kErrorTable) {
    if (row.number == number) return row.message;
  }
  return "Unprintable error";
}

std::string FatalReportLine(const FatalError& error) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", error.segment, error.offset);
  std::string line(ErrorMessage(error.number));
  line += " in ";
  line += "module ";
  line += "VUTS22  ";  // the module name, padded to 8
  line += " at address ";
  line += address;
  return line;
}

void ReportFatalError(const FatalError& error, Machine& machine, Display& display) {
  auto say = [&](std::string_view text) {
    machine.WriteConsole(text);
    display.WriteReport(text);
  };
  say("\r\n" + FatalReportLine(error) + "\r\n");
  Host& host = machine.GetHost();
  if (!host.ConsoleInteractive()) {
    machine.Present();
    return;
  }
  say("\r\nHit any key to return to system");
  machine.Present();
  // A short pause, so a key still held from play does not end the wait at once;
  // then every waiting key is dropped and one new key press ends it. Taking the
  // terminal's keys from the start keeps those typed in the pause from being
  // echoed there.
  while (host.TakeConsoleKey()) {
  }
  const std::int64_t pauseEnd = host.NowMicros() + 300000;
  while (host.NowMicros() < pauseEnd) machine.PollKey();
  machine.GetKeyboard().Clear();
  while (host.TakeConsoleKey()) {
  }
  for (;;) {
    if (!machine.PollKey().empty() || host.TakeConsoleKey()) break;
  }
  machine.GetKeyboard().Clear();
  while (host.TakeConsoleKey()) {
  }
  say("\r\n");
}

FatalError FatalErrorOfException(const std::exception_ptr& escaped, SourcePlace where) {
  int number = error::kIllegalFunctionCall;
  try {
    std::rethrow_exception(escaped);
  } catch (const std::bad_alloc&) {
    number = error::kOutOfMemory;
  } catch (const std::length_error&) {
    number = error::kOutOfMemory;  // a text or table asked to grow past what memory holds
  } catch (const std::system_error& e) {
    const std::error_category& category = e.code().category();
    if (category == std::generic_category() || category == std::system_category()) {
      number = FileErrorFromErrno(e.code().value());
    }
  } catch (...) {
    // Anything else is an operation the machine could not carry out.
  }
  return FatalErrorAt(number, where);
}

void IgnoreOutputSignals() {
  std::signal(SIGPIPE, SIG_IGN);
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

int FileErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
      return error::kFileNotFound;
    // A refused access is the DOS access error; "Permission denied" is what DOS
    // said of a file locked by another program.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:
      return error::kPathFileAccessError;
    case ETXTBSY:
    case EAGAIN:
      return error::kPermissionDenied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return error::kDiskFull;
    case EMFILE:
    case ENFILE:
      return error::kTooManyFiles;
    case ENOTDIR:
      return error::kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
      return error::kBadFileName;
    case EBUSY:
      return error::kFileAlreadyOpen;
    case ENXIO:
    case ENODEV:
      return error::kDiskNotReady;
    default:
      return error::kDeviceIoError;
  }
}

}  // namespace vostek
