#include "platform/win32/win32_file_service.h"

#include <gtest/gtest.h>

#include <utility>

namespace penmap::platform {
namespace {

TEST(ErrorFromWin32Test, MapsToToolErrors) {
  const std::pair<unsigned long, int> cases[] = {
      {1, 5},    {2, 63},   {3, 63},   {4, 66},   {5, 75},   {8, 7},    {11, 71},
      {12, 75},  {14, 7},   {15, 72},  {16, 72},  {17, 72},  {18, 67},  {19, 73},
      {20, 60},  {21, 72},  {26, 71},  {27, 71},  {28, 60},  {29, 67},  {30, 54},
      {32, 75},  {33, 75},  {34, 60},  {39, 67},  {50, 28},  {65, 55},  {80, 64},
      {87, 5},   {108, 59}, {110, 63}, {111, 61}, {112, 67}, {113, 66}, {123, 55},
      {183, 64}, {267, 55}, {1155, 55}, {0, 27},  {206, 27},
  };
  for (const auto& [code, number] : cases) EXPECT_EQ(error_from_win32(code), number) << code;
}

}  // namespace
}  // namespace penmap::platform
