#pragma once
// Makes a file impossible to open for writing, or a folder impossible to make
// files in, while it lives, also for root.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace vostek::test {

// The immutable attribute where the file system has it, otherwise no write
// permission. Works() tells whether writing is really refused here.
class WriteProtection {
 public:
  explicit WriteProtection(const std::filesystem::path& file) : file_(file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd >= 0) {
      int flags = 0;
      if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      }
      ::close(fd);
    }
    if (!immutable_) ::chmod(file.c_str(), std::filesystem::is_directory(file) ? 0555 : 0444);
  }
  ~WriteProtection() {
    if (immutable_) {
      const int fd = ::open(file_.c_str(), O_RDONLY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
    ::chmod(file_.c_str(), std::filesystem::is_directory(file_) ? 0755 : 0644);
  }
  bool Works() const {
    if (std::filesystem::is_directory(file_)) {
      const std::filesystem::path probe = file_ / ".probe";
      const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
      if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
      }
      return fd < 0;
    }
    const int fd = ::open(file_.c_str(), O_RDWR);
    if (fd >= 0) ::close(fd);
    return fd < 0;
  }

 private:
  std::filesystem::path file_;
  bool immutable_ = false;
};

}  // namespace vostek::test
