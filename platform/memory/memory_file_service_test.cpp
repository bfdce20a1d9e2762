// The in-memory file service keeps the contract of every file service: the tests that run on
// it (the fault sweep, the crash states, the conversion run's and the settings file's) hold
// for the system's services too.
#include "platform/memory/memory_file_service.h"

#include <gtest/gtest.h>

#include "testing/error_of.h"
#include "testing/file_service_contract.h"
#include "testing/memory_file_place.h"

namespace penmap::platform {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, FileServiceContract, MemoryFilePlace);

class MemoryFileServiceTest : public FileServiceContract<MemoryFilePlace> {};

// A folder added bears its name: it is no file, and nothing opens, removes or replaces it.
TEST_F(MemoryFileServiceTest, FolderIsNotAFile) {
  place_.make_folder("sub");
  put("f", "x");
  EXPECT_TRUE(files_.exists("sub"));
  EXPECT_FALSE(files_.is_file("sub"));
  for (const OpenKind kind : {OpenKind::kRead, OpenKind::kWriteTruncate, OpenKind::kReadWrite}) {
    EXPECT_EQ(error_of([&] { files_.open("sub", kind); }), 75) << static_cast<int>(kind);
  }
  EXPECT_EQ(error_of([&] { files_.remove("sub"); }), 75);
  EXPECT_EQ(error_of([&] { files_.replace("f", "sub"); }), 75);
  EXPECT_EQ(get("f"), "x");
}

// One file by every spelling of its name, as a system resolves "." and "..".
TEST_F(MemoryFileServiceTest, NamesAreResolved) {
  put("a", "A");
  for (const char* name : {"./a", "sub/../a", "a/", ".//a"}) {
    EXPECT_TRUE(files_.is_file(name)) << name;
    EXPECT_EQ(files_.identity(name), files_.identity("a")) << name;
  }
  files_.replace("./a", "x/../b");
  EXPECT_EQ(get("b"), "A");
  EXPECT_EQ(get("a"), std::nullopt);
}

}  // namespace
}  // namespace penmap::platform
