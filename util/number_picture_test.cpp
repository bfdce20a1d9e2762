/*
 * Runs a table of pictures and values through format_using: padding, numbers too wide for their
 * field, and more or fewer values than fields.
 */
#include "util/number_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace penmap::util {
namespace {

TEST(FormatUsing, Fields) {
  struct Case {
    std::string picture;
    std::vector<int> values;
    std::string out;
  } cases[] = {
      {"  ### --### ", {7, 1}, "    7 --  1 "},
      {"  ### --### ", {1000, 2}, "  %1000 --  2 "},
      {"  ### --### ", {-5, 3}, "   -5 --  3 "},
      {"  ### --### ", {999, -99}, "  999 ---99 "},
      {"  ### --### ", {-100, 0}, "  %-100 --  0 "},
      {"  ### --### ", {1, 2, 3}, "    1 --  2 "},
      {"  ### --### ", {4}, "    4 --"},
      {"no fields", {1}, "no fields"},
      {"#", {12}, "%12"},
  };
  for (const Case& c : cases) {
    // Seven rows share one picture, so the trace alone does not single out a failing row; its
    // expected output does.
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(format_using(c.picture, c.values), c.out);
  }
}

}  // namespace
}  // namespace penmap::util
