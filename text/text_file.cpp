/*
 * Opens files as Reader and Writer objects and keeps what they share: a list of the open writers
 * and the first error of a writer closed by its destructor. Written bytes wait in memory, so
 * read() and write() push out those of every listed writer before they open a file. A Writer is
 * listed once its file is open, and take(), through which each kind of close goes, unlists it.
 * Errors from destructors surface when the caller runs close_all().
 */
#include "text/text_file.h"

#include <algorithm>
#include <utility>

#include "errors/error.h"
#include "text/on_error.h"
#include "text/open_file.h"
#include "text/strings.h"

namespace penmap::text {
namespace {

platform::OpenKind kind_of(WriteMode mode) {
  switch (mode) {
    case WriteMode::kTruncate:
      return platform::OpenKind::kWriteTruncate;
    case WriteMode::kAppend:
      // write() reads the file's last byte before it appends, so this kind must allow reads too.
      return platform::OpenKind::kReadWrite;
    case WriteMode::kNew:
      break;
  }
  return platform::OpenKind::kWriteNew;
}

void check_name(std::string_view name) {
  if (name.empty() || platform::name_fault(name) != platform::NameFault::kNone) {
    throw Error(err::kBadFileName);
  }
}

}  // namespace

TextFiles::TextFiles(platform::FileService& fs) : fs_(fs) {}

TextFiles::~TextFiles() = default;

Reader TextFiles::read(std::string_view name, FileRole role) {
  auto f = std::make_unique<OpenFile>();
  f->subject = subject_of(role, name);
  about(f->subject, [&] {
    flushing_on_error(*this, [&] {
      check_name(name);
      // A file opened now must see every byte written so far through the others.
      flush_all();
      f->file = fs_.open(name, platform::OpenKind::kRead);
      // The version before the length: a file rewritten between the two gives a length of
      // the new data with the old version, which no longer matches its name.
      f->version = f->file->version();
      f->size = f->file->size();
    });
  });
  f->block = std::make_unique<char[]>(kBlock);
  // Lines across a block's end go here: room for the usual ones from the start.
  f->line.reserve(256);
  return Reader(*this, std::move(f));
}

Writer TextFiles::write(std::string_view name, WriteMode mode, ErrorSubject subject) {
  auto f = std::make_unique<OpenFile>();
  f->writes = true;
  f->subject = std::move(subject);
  about(f->subject, [&] {
    flushing_on_error(*this, [&] {
      check_name(name);
      flush_all();
      f->file = fs_.open(name, kind_of(mode));
      if (mode == WriteMode::kAppend) {
        // Appending goes on over a final end-of-file byte, so none is left inside the data.
        f->pos = f->file->size();
        char last = 0;
        // For "a", CR, LF, 0x1A the size is 4 and pos goes from 4 to 3, so the next byte written
        // replaces the 0x1A. Only one such byte is dropped, and an empty file stays at 0.
        if (f->pos > 0 && f->file->read_at(f->pos - 1, &last, 1) == 1 && last == kEndOfFile) {
          --f->pos;
        }
      }
    });
  });
  f->held = std::make_unique<char[]>(kBlock);
  // Listed only now that the file is open and its buffer exists, as flush_all() uses each entry.
  // The pointer stays good when the Writer moves: only the unique_ptr changes hands.
  writers_.push_back(f.get());
  return Writer(*this, std::move(f));
}

const std::string& Reader::version() const { return file_->version; }

void TextFiles::forget(OpenFile* file) { std::erase(writers_, file); }

void TextFiles::keep_error(std::exception_ptr error) {
  if (!close_error_) close_error_ = std::move(error);
}

void TextFiles::close_all() {
  if (!close_error_) return;
  // Emptied before the raise, so that the same error is not raised twice and a later one can be
  // kept.
  std::exception_ptr error = std::exchange(close_error_, nullptr);
  std::rethrow_exception(error);
}

void TextFiles::flush_all() {
  std::exception_ptr first;
  for (OpenFile* f : writers_) {
    try {
      // One writer's failure must not hold back the bytes of the others, so the loop goes on and
      // the first error is raised after it.
      f->flush();
    } catch (Error& e) {
      // Set before current_exception(), which may copy the error: an earlier copy would lack the
      // subject.
      e.about(f->subject);
      if (!first) first = std::current_exception();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

bool TextFiles::is_read_only(std::string_view name) {
  return !name.empty() && fs_.is_read_only(name);
}

bool TextFiles::exists(std::string_view name) { return !name.empty() && fs_.exists(name); }

void TextFiles::sync_folder_of(std::string_view name) {
  flushing_on_error(*this, [&] { fs_.sync_folder_of(name); });
}

Writer::Writer(TextFiles& files, std::unique_ptr<OpenFile> file)
    : files_(&files), file_(std::move(file)) {}

Writer::Writer(Writer&& other) noexcept : files_(other.files_), file_(std::move(other.file_)) {}

Writer::~Writer() {
  if (!file_) return;
  try {
    close();
  } catch (...) {
    // An exception that left the destructor would end the program, so it waits here for
    // close_all().
    files_->keep_error(std::current_exception());
  }
}

const ErrorSubject& Writer::subject() const { return file_->subject; }

void Writer::write_line(std::initializer_list<Item> items) {
  about(file_->subject, [&] {
    flushing_on_error(*files_, [&] {
      for (const Item& item : items) {
        if (const auto* s = std::get_if<std::string_view>(&item)) {
          file_->put(*s);
        } else {
          // An integer item: the number text and one blank.
          char digits[kNumberTextMax + 1];
          // The number's text ends at end, where the blank goes: 7 becomes " 7 " and -12 becomes
          // "-12 ".
          char* end = put_number_text(digits, std::get<std::int16_t>(item));
          *end++ = ' ';
          file_->put(digits, static_cast<std::size_t>(end - digits));
        }
      }
      file_->put("\r\n", 2);
    });
  });
}

void Writer::write_line(std::string_view line) {
  about(file_->subject, [&] { flushing_on_error(*files_, [&] { file_->put_line(line); }); });
}

void Writer::file_end_byte(bool written) { file_->end_byte = written; }

void Writer::write_lines(std::string_view lines) {
  about(file_->subject, [&] { flushing_on_error(*files_, [&] { file_->put(lines); }); });
}

std::unique_ptr<OpenFile> Writer::take() {
  // Closed even when its last write fails.
  std::unique_ptr<OpenFile> f = std::move(file_);
  // Unlisted before finish(): if that throws, f is destroyed on the way out, and the list must not
  // keep a pointer to it.
  files_->forget(f.get());
  about(f->subject, [&] { flushing_on_error(*files_, [&] { f->finish(); }); });
  return f;
}

void Writer::close() { take(); }

// The file kept is let go at once.
void Writer::close_and_sync() { close_and_keep(); }

std::unique_ptr<platform::File> Writer::close_and_keep() {
  const std::unique_ptr<OpenFile> f = take();
  // Runs after take(), so the 0x1A is synced too. If sync() throws, f still owns the file and lets
  // it go.
  about(f->subject, [&] { flushing_on_error(*files_, [&] { f->file->sync(); }); });
  return std::move(f->file);
}

std::string working_folder(platform::FileService& fs, std::string_view name) {
  const std::optional<std::string> full = fs.full_path(name);
  if (!full || full->size() <= name.size()) return {};
  // For name "a.txt" and full path "/home/u/a.txt", 13 - 5 = 8 bytes stay: "/home/u/", which then
  // loses its last separator.
  std::string folder = full->substr(0, full->size() - name.size());
  const bool root = folder.size() == 1 || (folder.size() == 3 && folder[1] == ':');
  if (!root) folder.pop_back();
  return folder;
}

}  // namespace penmap::text
