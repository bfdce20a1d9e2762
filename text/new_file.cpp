#include "text/new_file.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <random>

#include "errors/error.h"

namespace penmap::text {
namespace {

constexpr std::string_view kMark = ".penmap-";
constexpr std::string_view kEnd = ".new";
constexpr std::size_t kDigits = 16;

// Random bits drawn once a process: from the processor where it gives them, which costs
// nothing like the system's source (on Windows that loads three more libraries, some
// milliseconds at every start).
std::uint64_t process_bits() {
  static const std::uint64_t bits = [] {
    for (const char* source : {"rdseed", "rdrand", "default"}) {
      try {
        std::random_device device(source);
        return (std::uint64_t{device()} << 32) ^ device();
      } catch (const std::exception&) {
        // Not on this machine: the next source.
      }
    }
    return std::uint64_t{0};  // the clock and the count still tell the calls apart
  }();
  return bits;
}

// 64 bits no other run draws: the process's random bits, mixed with the time and a count
// (a random source that repeats itself, as some do, still gives each call its own).
std::uint64_t unique_bits() {
  static std::uint64_t count = 0;
  std::uint64_t bits = process_bits();
  bits ^= static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  bits ^= ++count * 0x9e3779b97f4a7c15u;
  return bits;
}

// Removes name if it is still there; one that cannot go stays, a dead run's file to the
// next run, which removes it.
void remove_quietly(platform::FileService& fs, const std::string& name) {
  try {
    fs.remove(name);
  } catch (const Error&) {
  }
}

}  // namespace

std::string new_file_name(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(name);
  out += kMark;
  const std::uint64_t bits = unique_bits();
  for (std::size_t i = 0; i < kDigits; ++i) out += kHex[(bits >> (4 * (kDigits - 1 - i))) & 15];
  out += kEnd;
  return out;
}

bool is_new_file_name(std::string_view name, std::string_view candidate) {
  if (candidate.size() != name.size() + kMark.size() + kDigits + kEnd.size()) return false;
  if (!candidate.starts_with(name) || !candidate.ends_with(kEnd)) return false;
  candidate.remove_prefix(name.size());
  if (!candidate.starts_with(kMark)) return false;
  const std::string_view digits = candidate.substr(kMark.size(), kDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string remove_dead_new_files(platform::FileService& fs, std::string_view name) {
  std::string held;
  for (const std::string& candidate : fs.names_starting_with(std::string(name) + ".")) {
    if (!is_new_file_name(name, candidate)) continue;
    if (!fs.is_file(candidate) || fs.is_linked(candidate)) continue;
    try {
      if (!fs.remove_unless_held(candidate) && held.empty()) held = candidate;
    } catch (const Error&) {
      // Gone meanwhile, turned into something that is not ours to remove, or in a folder
      // that cannot tell whether it is held: left alone.
    }
  }
  return held;
}

NewFile::NewFile(TextFiles& files, std::string_view target, ErrorSubject subject, Refusal refusal)
    : files_(files), target_(target), subject_(std::move(subject)), name_(new_file_name(target)) {
  try {
    writer_.emplace(files.write(name_, WriteMode::kNew, subject_));
  } catch (const Error& e) {
    // Nothing was made.
    if (refusal == Refusal::kReport && e.number() == err::kAccessDenied) return;
    throw;
  }
  platform::FileService& fs = files_.service();
  try {
    about(subject_, [&] {
      if (fs.is_file(target_)) fs.copy_permissions(target_, name_);
    });
  } catch (...) {
    discard();
    throw;
  }
}

NewFile::~NewFile() {
  if (made() && !committed_) discard();
}

void NewFile::discard() {
  // Its writer is closed first: Windows removes no file that is open without delete sharing.
  // An error of its own close is of a file that goes; one of another writer's flush is kept
  // for the end path.
  if (writer_->is_open()) {
    try {
      writer_->close();
    } catch (const Error& e) {
      const ErrorSubject& s = e.subject();
      if (s.role != subject_.role || s.file != subject_.file) {
        files_.keep_error(std::current_exception());
      }
    }
  }
  held_.reset();
  remove_quietly(files_.service(), name_);
}

void NewFile::finish() { held_ = writer_->close_and_keep(); }

void NewFile::commit(std::string_view read_version, const std::function<void()>& moved) {
  platform::FileService& fs = files_.service();
  if (!read_version.empty()) {
    const ErrorSubject changed = subject_of(FileRole::kChanged, target_);
    about(changed, [&] {
      const std::string now = fs.version(target_);
      if (now.empty()) throw Error(err::kFileNotFound);
      if (now != read_version) throw Error(err::kAccessDenied);
    });
  }
  // Another program that writes, replaces or deletes the target between that look and the
  // move wins or loses as with every save that renames: no system moves a file only over
  // the version it was told.
  about(subject_, [&] { fs.replace_held(std::move(held_), name_, target_); });
  committed_ = true;
  if (moved) moved();
  about(subject_, [&] { files_.sync_folder_of(target_); });
}

}  // namespace penmap::text
