#include "platform/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <mutex>

#include "errors/error.h"

namespace penmap::platform {
namespace {

// One iconv descriptor, opened on first use and kept for the life of the process. A
// descriptor keeps its state between calls: one conversion at a time uses it.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // Without the glibc conversion modules no name can be converted at all.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw Error(err::kInternal);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Appends the conversion of in to out, stopping at the first byte that does not convert
  // (invalid or incomplete). Returns the number of input bytes converted.
  std::size_t convert(std::string_view in, std::string& out) {
    const std::lock_guard<std::mutex> lock(mutex_);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char* in_ptr = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    char chunk[256];
    while (in_left > 0) {
      char* out_ptr = chunk;
      std::size_t out_left = sizeof chunk;
      const std::size_t rc = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      const int error = errno;
      out.append(chunk, static_cast<std::size_t>(out_ptr - chunk));
      if (rc == static_cast<std::size_t>(-1) && error != E2BIG) break;
    }
    return in.size() - in_left;
  }

 private:
  std::mutex mutex_;
  iconv_t cd_;
};

Converter& from_cp932() {
  static Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& to_cp932() {
  static Converter converter("CP932", "UTF-8");
  return converter;
}

}  // namespace

std::optional<std::string> cp932_to_utf8(std::string_view bytes) {
  std::string out;
  if (from_cp932().convert(bytes, out) != bytes.size()) return std::nullopt;
  return out;
}

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  std::string out;
  if (to_cp932().convert(utf8, out) != utf8.size()) return std::nullopt;
  // iconv also accepts characters that only look alike (U+301C and U+FF5E both give 0x81 0x60,
  // U+00A5 gives 0x5C). Such bytes would name a different file, so they do not count as
  // written in code page 932.
  if (cp932_to_utf8(out) != utf8) return std::nullopt;
  return out;
}

std::string cp932_to_display(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  while (!bytes.empty()) {
    const std::size_t done = from_cp932().convert(bytes, out);
    if (done == bytes.size()) break;
    const auto bad = static_cast<unsigned char>(bytes[done]);
    out += "\\x";
    out += kHex[bad >> 4];
    out += kHex[bad & 0x0F];
    bytes.remove_prefix(done + 1);
  }
  return out;
}

}  // namespace penmap::platform
