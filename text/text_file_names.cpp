// The operations of the text-file layer on names rather than file numbers: what the layer
// asks of a name.
#include "text/text_file.h"

#include <optional>
#include <string>

#include "text/on_error.h"

namespace penmap::text {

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
