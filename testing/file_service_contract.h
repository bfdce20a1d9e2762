// For tests: what every file service does alike, as a typed test suite that each service's
// test instantiates with a place of its own. A place is a type that can be made without
// arguments; it holds the service under test and sees the service's files from outside,
// without the service, through these hooks (every name in UTF-8, as the system shows it):
//   FileService& service();
//   void put(name, bytes);                  // the file made or replaced with the bytes
//   std::optional<std::string> get(name);   // its bytes, nullopt when there is no such file
//   void erase(name);                       // the file gone, when there is one
//   void make_folder(name);
//   std::set<std::string> names();          // every name the folder holds
//   // A second name for an existing file, or a symbolic link to target (dangling or not);
//   // each returns why it cannot be made here (the case is then left out), or nothing.
//   std::optional<std::string> hard_link(existing, name);
//   std::optional<std::string> symbolic_link(target, name);
// The system services' place is SystemFilePlace (testing/system_file_place.h), the
// in-memory service's MemoryFilePlace (testing/memory_file_place.h):
//   struct PosixServices : SystemFilePlace {
//     PosixServices() : SystemFilePlace(make_system_file_service()) {}
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Posix, FileServiceContract, PosixServices);
// Each test has a fresh place of its own. A new case seeds and reads its files with put,
// get and the place's hooks, never around them, so that it holds for every service.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "messages/platform_tests.h"
#include "platform/file_service.h"
#include "testing/error_of.h"

namespace penmap::platform {

// In code page 932, as the services take names; the fixture's put() and get() take UTF-8 instead.
// Plain ASCII names are the same in both.
inline const std::string kStandardDefName(messages::kStandardDefName);

template <typename Place>
class FileServiceContract : public ::testing::Test {
 protected:
  // name is given in UTF-8.
  void put(const std::string& name, const std::string& bytes) { place_.put(name, bytes); }
  // The file's bytes, or nullopt when it does not exist.
  std::optional<std::string> get(const std::string& name) { return place_.get(name); }

  Place place_;
  FileService& files_ = place_.service();
};

TYPED_TEST_SUITE_P(FileServiceContract);

TYPED_TEST_P(FileServiceContract, CodePage932NamesAreTheirCharactersOnDisk) {
  this->files_.open(kStandardDefName, OpenKind::kWriteNew);
  this->files_.open(std::string(messages::kBackslashSecondByte) + ".txt", OpenKind::kWriteNew);
  EXPECT_EQ(this->place_.names(), (std::set<std::string>{"標準色太.def", "表.txt"}));
  EXPECT_TRUE(this->files_.is_file(kStandardDefName));
}

TYPED_TEST_P(FileServiceContract, NameNotInCodePage932) {
  this->put("a", "x");
  const std::string bad_names[] = {"\x81", "\x80", std::string("a\0b", 3)};
  for (const auto& bad : bad_names) {
    auto& files = this->files_;
    EXPECT_EQ(error_of([&] { files.open(bad, OpenKind::kRead); }), 55);
    EXPECT_EQ(error_of([&] { files.open(bad, OpenKind::kWriteNew); }), 55);
    EXPECT_EQ(error_of([&] { files.remove(bad); }), 55);
    EXPECT_EQ(error_of([&] { files.replace("a", bad); }), 55);
    EXPECT_FALSE(files.is_file(bad));
    EXPECT_FALSE(files.exists(bad));
    EXPECT_EQ(files.identity(bad), "");
    EXPECT_EQ(files.full_path(bad), std::nullopt);
  }
  EXPECT_EQ(this->get("a"), "x");
}

TYPED_TEST_P(FileServiceContract, OpenKinds) {
  struct Case {
    OpenKind kind;
    bool exists;  // the file holds "hello" beforehand
    int error;
    std::optional<std::string> after;  // the file's bytes after open and close
  };
  const Case cases[] = {
      {OpenKind::kRead, true, 0, "hello"},      {OpenKind::kRead, false, 63, std::nullopt},
      {OpenKind::kWriteTruncate, true, 0, ""},  {OpenKind::kWriteTruncate, false, 0, ""},
      {OpenKind::kReadWrite, true, 0, "hello"}, {OpenKind::kReadWrite, false, 0, ""},
      {OpenKind::kWriteNew, true, 64, "hello"}, {OpenKind::kWriteNew, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " exists=" << c.exists);
    this->place_.erase("f");
    if (c.exists) this->put("f", "hello");
    EXPECT_EQ(error_of([&] {
                auto file = this->files_.open("f", c.kind);
                EXPECT_EQ(file->size(), c.after ? c.after->size() : 0);
              }),
              c.error);
    EXPECT_EQ(this->get("f"), c.after);
  }
}

TYPED_TEST_P(FileServiceContract, ReadsAndWritesAtOffsets) {
  auto file = this->files_.open("f", OpenKind::kReadWrite);
  file->write_at(0, "abc", 3);
  // The file is now "abc", two NULs and "XY", 7 bytes in all; the next write changes only the byte
  // at offset 1.
  file->write_at(5, "XY", 2);  // past the end: the gap reads as NULs
  file->write_at(1, "B", 1);
  EXPECT_EQ(file->size(), 7u);
  char buffer[16] = {};
  // An ASSERT, because the next check takes 7 bytes from the buffer whatever was read. Reads near
  // the end come back short: 4 bytes asked at offset 6 give 1, and at offset 7 give 0 without an
  // error.
  ASSERT_EQ(file->read_at(0, buffer, sizeof buffer), 7u);
  EXPECT_EQ(std::string(buffer, 7), std::string("aBc\0\0XY", 7));
  EXPECT_EQ(file->read_at(6, buffer, 4), 1u);
  EXPECT_EQ(buffer[0], 'Y');
  EXPECT_EQ(file->read_at(7, buffer, 4), 0u);
  // Read through a separate stream while the file is open and not yet synced, so write_at may not
  // keep bytes in a buffer of its own.
  EXPECT_EQ(this->get("f"), std::string("aBc\0\0XY", 7));  // nothing held back
  file->sync();
  EXPECT_EQ(this->get("f"), std::string("aBc\0\0XY", 7));
}

TYPED_TEST_P(FileServiceContract, SecondWriterIsRefusedAndReaderAllowed) {
  auto& files = this->files_;
  const OpenKind writers[] = {OpenKind::kWriteTruncate, OpenKind::kReadWrite, OpenKind::kWriteNew};
  for (const OpenKind first : writers) {
    SCOPED_TRACE(static_cast<int>(first));
    this->place_.erase("f");
    if (first != OpenKind::kWriteNew) this->put("f", "old");
    {
      auto holder = files.open("f", first);
      holder->write_at(0, "hello", 5);
      EXPECT_EQ(error_of([&] { files.open("f", OpenKind::kWriteTruncate); }), 75);
      EXPECT_EQ(error_of([&] { files.open("f", OpenKind::kReadWrite); }), 75);
      EXPECT_EQ(this->get("f"), "hello");  // the refused writer did not empty it

      auto reader = files.open("f", OpenKind::kRead);
      char buffer[8];
      EXPECT_EQ(std::string(buffer, reader->read_at(0, buffer, sizeof buffer)), "hello");
    }
    // Closing the first writer releases the file.
    EXPECT_EQ(error_of([&] { files.open("f", OpenKind::kWriteTruncate); }), 0);
  }
}

TYPED_TEST_P(FileServiceContract, Remove) {
  auto& files = this->files_;
  this->put("f", "x");
  files.remove("f");
  EXPECT_FALSE(files.is_file("f"));
  EXPECT_EQ(error_of([&] { files.remove("f"); }), 63);
  // A missing folder on the way gives the same number as a missing file.
  EXPECT_EQ(error_of([&] { files.remove("nofolder/f"); }), 63);
}

TYPED_TEST_P(FileServiceContract, Replace) {
  struct Case {
    const char* from;
    const char* to;
    int error;
    std::optional<std::string> from_after, to_after;
  };
  const Case cases[] = {
      {"a", "c", 0, std::nullopt, "A"},
      {"a", "b", 0, std::nullopt, "A"},  // an existing target is replaced
      {"missing", "b", 63, std::nullopt, "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    for (const char* name : {"a", "b", "c"}) this->place_.erase(name);
    this->put("a", "A");
    this->put("b", "B");
    EXPECT_EQ(error_of([&] { this->files_.replace(c.from, c.to); }), c.error);
    EXPECT_EQ(this->get(c.from), c.from_after);
    EXPECT_EQ(this->get(c.to), c.to_after);
  }
}

// Links the system cannot make here (Wine without symbolic links) are left out, and said so.
TYPED_TEST_P(FileServiceContract, LinkedNames) {
  auto& files = this->files_;
  this->put("plain", "p");
  this->place_.make_folder("folder");
  EXPECT_FALSE(files.is_linked("plain"));
  EXPECT_FALSE(files.is_linked("folder"));
  EXPECT_FALSE(files.is_linked("missing"));
  EXPECT_FALSE(files.is_linked("\x81"));
  std::string missing_kinds;
  this->put("first", "f");
  if (const auto why = this->place_.hard_link("first", "second")) {
    missing_kinds += " hard links (" + *why + ")";
  } else {
    EXPECT_TRUE(files.is_linked("first"));
    EXPECT_TRUE(files.is_linked("second"));
  }
  if (const auto why = this->place_.symbolic_link("plain", "to-plain")) {
    missing_kinds += " symbolic links (" + *why + ")";
  } else {
    EXPECT_EQ(this->place_.symbolic_link("missing", "dangling"), std::nullopt);
    EXPECT_TRUE(files.is_linked("to-plain"));
    EXPECT_TRUE(files.is_linked("dangling"));
    EXPECT_FALSE(files.is_linked("plain"));
  }
  if (!missing_kinds.empty()) GTEST_SKIP() << "no" << missing_kinds << " here";
}

TYPED_TEST_P(FileServiceContract, CopyPermissions) {
  auto& files = this->files_;
  this->put("a", "A");
  this->put("b", "B");
  files.copy_permissions("a", "b");
  EXPECT_EQ(this->get("a"), "A");
  EXPECT_EQ(this->get("b"), "B");
  EXPECT_EQ(error_of([&] { files.copy_permissions("missing", "b"); }), 63);
  // A missing target must not be made by the attempt, which the last check confirms.
  EXPECT_EQ(error_of([&] { files.copy_permissions("a", "missing"); }), 63);
  EXPECT_FALSE(files.exists("missing"));
}

// A file just written, a missing one and a folder bear no read-only mark.
TYPED_TEST_P(FileServiceContract, OrdinaryFilesAreNotReadOnly) {
  this->put("f", "x");
  this->place_.make_folder("sub");
  EXPECT_FALSE(this->files_.is_read_only("f"));
  EXPECT_FALSE(this->files_.is_read_only("missing"));
  EXPECT_FALSE(this->files_.is_read_only("sub"));
  EXPECT_FALSE(this->files_.is_read_only("\x81"));
}

TYPED_TEST_P(FileServiceContract, ReplaceKeepsCodePage932Names) {
  this->put("kuv_temp.pt", "data");
  this->files_.replace("kuv_temp.pt", kStandardDefName);
  EXPECT_EQ(this->get("標準色太.def"), "data");
}

// One file has one identity by every name, none another file's; a missing file has none.
TYPED_TEST_P(FileServiceContract, Identity) {
  this->put("a", "x");
  this->put("b", "x");
  this->place_.make_folder("sub");
  auto& files = this->files_;
  EXPECT_NE(files.identity("a"), "");
  EXPECT_EQ(files.identity("a"), files.identity("sub/../a"));
  EXPECT_NE(files.identity("a"), files.identity("b"));
  EXPECT_EQ(files.identity("missing"), "");
}

REGISTER_TYPED_TEST_SUITE_P(FileServiceContract, CodePage932NamesAreTheirCharactersOnDisk,
                            NameNotInCodePage932, OpenKinds, ReadsAndWritesAtOffsets,
                            SecondWriterIsRefusedAndReaderAllowed, Remove, Replace, LinkedNames,
                            CopyPermissions, OrdinaryFilesAreNotReadOnly,
                            ReplaceKeepsCodePage932Names, Identity);

}  // namespace penmap::platform
