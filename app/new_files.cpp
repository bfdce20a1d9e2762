#include "app/new_files.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>

#include "app/program.h"

namespace penmap {
namespace {

constexpr std::string_view kMark = ".penmap-";
constexpr std::string_view kEnd = ".new";
constexpr std::size_t kDigits = 16;

// 64 bits no other run draws: the system's random source, mixed with the time and a count
// (a random source that repeats itself, as some do, still gives each call its own).
std::uint64_t unique_bits() {
  static std::uint64_t count = 0;
  std::random_device device;
  std::uint64_t bits = (std::uint64_t{device()} << 32) ^ device();
  bits ^= static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  bits ^= ++count * 0x9e3779b97f4a7c15u;
  return bits;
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
  std::string live;
  for (const std::string& candidate : fs.names_starting_with(std::string(name) + ".")) {
    if (!is_new_file_name(name, candidate)) continue;
    if (!fs.is_file(candidate) || fs.is_linked(candidate)) continue;
    try {
      if (!fs.remove_unless_held(candidate) && live.empty()) live = candidate;
    } catch (const Error&) {
      // Gone meanwhile, or turned into something that is not ours to remove.
    }
  }
  return live;
}

std::string create_new_file(Program& p, std::string_view name, int number) {
  std::string made = new_file_name(name);
  p.new_files.push_back(made);
  try {
    p.files.open(made, text::Mode::kNewOutput, number);
  } catch (const Error&) {
    p.new_files.pop_back();  // not made: nothing of this run's own to remove
    throw;
  }
  return made;
}

std::unique_ptr<platform::File> close_new_file(Program& p, int number) {
  return p.files.close_and_keep(number);
}

void move_new_file(Program& p, std::unique_ptr<platform::File> held, const std::string& new_file,
                   std::string_view name) {
  p.fs.replace_held(std::move(held), new_file, name);
  std::erase(p.new_files, new_file);
}

void remove_new_file(Program& p, const std::string& made) {
  if (std::find(p.new_files.begin(), p.new_files.end(), made) == p.new_files.end()) return;
  std::erase(p.new_files, made);
  try {
    p.fs.remove(made);
  } catch (const Error&) {
    // Already gone; or it stays, a dead run's to the next run, which removes it.
  }
}

void remove_new_files(Program& p) {
  p.held.reset();
  while (!p.new_files.empty()) remove_new_file(p, std::string(p.new_files.back()));
}

bool write_whole(Program& p, std::string_view name, int number,
                 const std::function<void(int number)>& write) {
  const bool exists = p.fs.is_file(name);
  remove_dead_new_files(p.fs, name);
  std::string made;
  try {
    made = create_new_file(p, name, number);
  } catch (const Error& e) {
    // A folder refused as a whole: nothing was made.
    if (e.number() == err::kAccessDenied) return false;
    throw;
  }
  std::unique_ptr<platform::File> held;
  try {
    if (exists) p.fs.copy_permissions(name, made);
    write(number);
    held = close_new_file(p, number);
    move_new_file(p, std::move(held), made, name);
    p.files.sync_folder_of(name);
  } catch (const Error&) {
    try {
      p.files.close(number);
    } catch (const Error&) {
    }
    remove_new_file(p, made);
    throw;
  }
  return true;
}

}  // namespace penmap
