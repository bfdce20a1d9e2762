// The fault-injecting file service with no fault chosen keeps the contract of every file
// service: it hands each call on unchanged, so that a fault a test chooses is the only
// difference it makes.
#include "testing/faulty_file_service.h"

#include <gtest/gtest.h>

#include "testing/file_service_contract.h"
#include "testing/memory_file_place.h"

namespace penmap::platform {
namespace {

// Over the in-memory service, whose files the place still sees.
class FaultyFilePlace : public MemoryFilePlace {
 public:
  FileService& service() { return faulty_; }

 private:
  FaultyFileService faulty_{MemoryFilePlace::service()};
};

INSTANTIATE_TYPED_TEST_SUITE_P(Faulty, FileServiceContract, FaultyFilePlace);

}  // namespace
}  // namespace penmap::platform
