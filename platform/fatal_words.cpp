// The plain words beside a fatal report, by the error's kind: the file, the
// folder, and what to do.

#include "platform/fatal_words.h"

#include <system_error>

namespace vostek {

namespace {

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Makes the path absolute by text alone, so the file need not exist and links stay unresolved. If
// the working directory can't be had, the result is empty and the path is used as given.
std::filesystem::path Absolute(const std::filesystem::path& path) {
  std::error_code ignored;
  const std::filesystem::path whole = std::filesystem::absolute(path, ignored);
  return (whole.empty() ? path : whole).lexically_normal();
}

// The errors of an operation on a file, which name it.
bool FileError(int number) {
  // Errors 5, 6 and 7 and numbers outside the table fall to the default. A new file error must be
  // added here, or its report leaves out the file.
  switch (number) {
    case error::kBadFileNameOrNumber:
    case error::kFileNotFound:
    case error::kBadFileMode:
    case error::kFileAlreadyOpen:
    case error::kDeviceIoError:
    case error::kDiskFull:
    case error::kInputPastEnd:
    case error::kBadFileName:
    case error::kTooManyFiles:
    case error::kPermissionDenied:
    case error::kDiskNotReady:
    case error::kDiskMediaError:
    case error::kPathFileAccessError:
    case error::kPathNotFound:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string FatalWords(const FatalError& error, const std::filesystem::path& folder,
                       const std::filesystem::path& file) {
  const std::string message(ErrorMessage(error.number));
  // Error 7 with a file set still takes this way, since the last file worked on is not its cause.
  if (file.empty() || !FileError(error.number)) {
    return "vostek: the game stopped on error " + std::to_string(error.number) + " (" + message +
           ") while running in the folder " + Quoted(Absolute(folder)) + ".\n";
  }
  // A relative `file` is resolved against the process's current directory, not against `folder`,
  // which only the message above uses.
  const std::filesystem::path whole = Absolute(file);
  // "/home/u/x.dat" splits into "x.dat" and "/home/u".
  const std::string name = Quoted(whole.filename()), in = Quoted(whole.parent_path());
  std::string what;
  switch (error.number) {
    case error::kFileNotFound:
      what = "the file " + name + " is not in the folder " + in +
             ". Start the game from the folder that holds its data files, or install it";
      break;
    // Shows the path unsplit, as the missing part may be any of its folders.
    case error::kPathNotFound:
      what = "the path " + Quoted(whole) +
             " cannot be found or made (a part of it is missing, or is a file). Set HOME (or XDG_DATA_HOME) to a "
             "folder of yours, or start the game from the folder that holds its data files";
      break;
    case error::kPathFileAccessError:
    case error::kPermissionDenied:
      what = "the file " + name + " in the folder " + in +
             " may not be opened or written (no permission, or it is not a plain file). Give yourself the right to "
             "it, or start the game in a folder of your own";
      break;
    case error::kDiskFull:
      what = "the disk that holds the folder " + in + " is full, so " + name + " cannot be written. Make room there";
      break;
    case error::kBadFileMode:
    case error::kInputPastEnd:
      what = "the file " + name + " in the folder " + in +
             " is damaged or not the game's own. Copy the game's data files there again, or reinstall the game";
      break;
    // File errors without advice of their own, such as 57: Device I/O error with the file "x.dat"
    // in the folder "/home/u".
    default:
      what = message + " with the file " + name + " in the folder " + in;
      break;
  }
  // The full stop and line feed are added here, so each text above ends without them.
  return "vostek: " + what + ".\n";
}

}  // namespace vostek
