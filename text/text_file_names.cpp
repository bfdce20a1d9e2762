// The operations of the text-file layer on names rather than file numbers: delete, rename,
// and what the layer asks of a name.
#include "text/text_file.h"

#include <optional>
#include <string>

#include "errors/error.h"
#include "text/on_error.h"

namespace penmap::text {

void TextFiles::remove(std::string_view name) {
  flushing_on_error(*this, [&] {
    if (name.size() > kMaxName) throw Error(err::kBadFileName);
    if (name.empty() || !fs_.is_file(name)) throw Error(err::kFileNotFound);
    check_not_open(name, fs_.identity(name));
    fs_.remove(name);
  });
}

void TextFiles::rename(std::string_view old_name, std::string_view new_name) {
  flushing_on_error(*this, [&] {
    const char separators[] = {'\\', ':', fs_.separator(), '\0'};
    if (platform::has_wildcard(old_name) || new_name.empty() || platform::has_wildcard(new_name) ||
        new_name.find_first_of(separators) != new_name.npos) {
      throw Error(err::kBadFileName);
    }
    if (old_name.size() > kMaxName || new_name.size() > kMaxName) throw Error(err::kInvalidCall);
    if (old_name.empty()) throw Error(err::kFileNotFound);
    if (!fs_.is_file(old_name)) {
      // Something that is there but is no file cannot be taken for one.
      throw Error(fs_.identity(old_name).empty() ? err::kFileNotFound : err::kAccessDenied);
    }
    const std::string old_identity = fs_.identity(old_name);
    check_not_open(old_name, old_identity);

    // The new name goes into the old name's folder.
    const std::size_t cut = old_name.find_last_of(separators);
    const std::string_view folder =
        cut == old_name.npos ? std::string_view() : old_name.substr(0, cut + 1);
    if (folder.size() + new_name.size() > kMaxName) throw Error(err::kInvalidCall);
    std::string target(folder);
    target += new_name;

    // Moving never replaces another file.
    const std::string target_identity = fs_.identity(target);
    if (!target_identity.empty() && target_identity != old_identity) {
      throw Error(err::kFileExists);
    }
    try {
      fs_.rename(old_name, target);
    } catch (const Error& e) {
      // Gone is asked of the name, not of an open: a file another program holds without
      // sharing cannot be opened, yet it is there.
      if (fs_.identity(old_name).empty()) throw Error(err::kFileNotFound);
      if (fs_.exists(target)) throw Error(err::kFileExists);
      if (e.number() == err::kAccessDenied) throw Error(err::kAccessDenied);
      throw Error(err::kBadFileName);
    }
  });
}

bool TextFiles::is_read_only(std::string_view name) {
  return !name.empty() && fs_.is_read_only(name);
}

bool TextFiles::exists(std::string_view name) { return !name.empty() && fs_.exists(name); }

void TextFiles::sync_folder_of(std::string_view name) {
  flushing_on_error(*this, [&] { fs_.sync_folder_of(name); });
}

std::string working_folder(platform::FileService& fs, std::string_view name) {
  const std::optional<std::string> full = fs.full_path(name);
  if (!full || full->size() <= name.size()) return {};
  std::string folder = full->substr(0, full->size() - name.size());
  const bool root = folder.size() == 1 || (folder.size() == 3 && folder[1] == ':');
  if (!root) folder.pop_back();
  return folder;
}

}  // namespace penmap::text
