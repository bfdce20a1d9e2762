#include "check/file_bytes.h"

#include <memory>
#include <string>

#include "text/bytes.h"
#include "util/utf8.h"

namespace penmap::check {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

// Control bytes that a text file may hold: TAB, LF, FF, CR, the end-of-file byte, ESC.
bool is_text_control(unsigned char b) {
  return b == '\t' || b == '\n' || b == '\f' || b == '\r' || b == 0x1A || b == 0x1B;
}

}  // namespace

void FileBytes::add(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Eight bytes at a time while they are ASCII with no control byte but CR and LF, outside
    // any UTF-8 sequence: nothing in them is to be noted.
    if (due_ == 0 && size_ >= 3 && i + 8 <= bytes.size()) {
      using namespace text::bytes;
      const std::uint64_t v = load8(bytes.data() + i);
      const std::uint64_t below_blank = ~(((v & kLow7) + kOnes * 0x60) | v) & kHigh;
      const std::uint64_t cr = zero_bytes8(v ^ (kOnes * '\r'));
      const std::uint64_t lf = zero_bytes8(v ^ (kOnes * '\n'));
      if ((v & kHigh) == 0 && (below_blank & ~(cr | lf)) == 0) {
        last_ = static_cast<unsigned char>(bytes[i + 7]);
        size_ += 8;
        i += 7;
        continue;
      }
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Most bytes are printable ASCII or line ends outside any UTF-8 sequence.
    if (due_ == 0 && size_ >= 3) {
      if (b >= 0x20 && b < 0x80) {
        last_ = b;
        ++size_;
        continue;
      }
      if (b == '\r' || b == '\n') {
        last_ = b;
        ++size_;
        continue;
      }
    }
    if (size_ < 3) first_[size_] = b;
    if (b == 0) ++zeros_[size_ & 1];
    if (b < 0x20 && b != 0 && !is_text_control(b)) ++controls_;
    if (utf8_valid_) {
      if (due_ > 0) {
        if (b < next_low_ || b > next_high_) {
          utf8_valid_ = false;
        } else if (--due_ == 0) {
          ++(sequence_ == 1 ? utf8_short_ : utf8_long_);
        }
        next_low_ = 0x80;
        next_high_ = 0xBF;
      } else if (b >= 0x80) {
        const util::Utf8Lead lead = util::utf8_lead(b);
        if (lead.length == 0) {
          utf8_valid_ = false;
        } else {
          due_ = static_cast<int>(lead.length) - 1;
          next_low_ = lead.second_low;
          next_high_ = lead.second_high;
        }
        sequence_ = due_;
      }
    }
    last_ = b;
    ++size_;
  }
  bom16_ = size_ >= 2 &&
           ((first_[0] == 0xFF && first_[1] == 0xFE) || (first_[0] == 0xFE && first_[1] == 0xFF));
  const bool bom8 = size_ >= 3 && first_[0] == 0xEF && first_[1] == 0xBB && first_[2] == 0xBF;
  if (bom8 && !bom8_ && utf8_long_ > 0) --utf8_long_;  // the mark is no text
  bom8_ = bom8;
}

// UTF-16 by its byte-order mark, or by its zero bytes: the high bytes of the digits,
// blanks and line ends a definition file is mostly made of, at every other byte. A stray NUL
// or two is no such pattern.
bool FileBytes::is_utf16() const {
  if (bom16_) return true;
  for (int parity = 0; parity < 2; ++parity) {
    const std::uint64_t here = zeros_[parity], there = zeros_[1 - parity];
    const std::uint64_t bytes_here = (size_ + 1 - static_cast<std::uint64_t>(parity)) / 2;
    if (here >= 2 && here * 2 >= bytes_here && there * 4 <= here) return true;
  }
  return false;
}

// Not text: control bytes no text holds, beyond a stray few. NUL bytes, however many (a
// bad copy pads a file with them), the reading drops: the lines are what it reads.
bool FileBytes::is_binary() const {
  if (is_utf16()) return false;
  return controls_ >= 4 && controls_ * 32 >= size_;
}

// UTF-8 only where it is much more plausible than code page 932: valid UTF-8 throughout with
// a sequence of three or four bytes (Japanese text), or with a byte-order mark and any
// sequence. Two-byte sequences alone are as likely half-width kana of code page 932.
bool FileBytes::is_utf8() const {
  return utf8_valid_ && due_ == 0 && (utf8_long_ > 0 || (bom8_ && utf8_short_ > 0));
}

std::vector<FileNote> FileBytes::notes() const {
  std::vector<FileNote> out;
  if (is_utf16()) {
    out.push_back(FileNote::kUtf16);
  } else if (is_binary()) {
    out.push_back(FileNote::kBinary);
  } else {
    if (is_utf8()) out.push_back(FileNote::kUtf8);
    if (nul_bytes() > 0) out.push_back(FileNote::kNulBytes);
    if (bom8_) out.push_back(FileNote::kByteOrderMark);
  }
  if (size_ > 0 && last_ == 0x1A) out.push_back(FileNote::kFinalEndByte);
  return out;
}

FileBytes scan_file(platform::FileService& fs, std::string_view name) {
  const std::unique_ptr<platform::File> file = fs.open(name, platform::OpenKind::kRead);
  FileBytes bytes;
  std::string piece(kPiece, '\0');
  for (std::uint64_t offset = 0;;) {
    const std::size_t n = file->read_at(offset, piece.data(), piece.size());
    if (n == 0) break;
    bytes.add(std::string_view(piece.data(), n));
    offset += n;
  }
  return bytes;
}

}  // namespace penmap::check
