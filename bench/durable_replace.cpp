// The reference the conversion is measured against: the least a program must do to leave
// each file it rewrites whole under its name. Each file named on the command line is read and
// written beside itself in 1 MiB pieces, the copy is put on disk and renamed over the file's
// name; then the folder of the last file is put on disk once.
//
// usage: penmap_durable_replace FILE...   (exit status 1, with a message, when a call fails)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

bool failed(const char* what, const std::string& name) {
  std::fprintf(stderr, "penmap_durable_replace: %s %s: %s\n", what, name.c_str(),
               std::strerror(errno));
  return false;
}

// All of n bytes to fd, however many calls it takes.
bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd, data, n);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

// A file descriptor closed when it goes out of scope (unless close() has closed it).
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  bool close() { return ::close(std::exchange(fd, -1)) == 0; }
};

bool replace(const std::string& name, std::vector<char>& piece) {
  const std::string copy = name + ".replace";
  Fd in{::open(name.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return failed("open", name);
  Fd out{::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
  if (out.fd < 0) return failed("create", copy);
  for (;;) {
    const ssize_t n = ::read(in.fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed("read", name);
    if (n == 0) break;
    if (!write_all(out.fd, piece.data(), static_cast<std::size_t>(n))) {
      return failed("write", copy);
    }
  }
  if (::fsync(out.fd) != 0) return failed("fsync", copy);
  if (!out.close()) return failed("close", copy);
  if (::rename(copy.c_str(), name.c_str()) != 0) return failed("rename", copy);
  return true;
}

std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: penmap_durable_replace FILE...\n");
    return 2;
  }
  std::vector<char> piece(kPiece);
  for (int i = 1; i < argc; ++i) {
    if (!replace(argv[i], piece)) return 1;
  }
  const std::string folder = folder_of(argv[argc - 1]);
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0 || ::fsync(dir.fd) != 0) return failed("fsync", folder) ? 0 : 1;
  return 0;
}
