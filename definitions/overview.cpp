#include "definitions/overview.h"

#include <algorithm>
#include <string_view>

#include "messages/form.h"
#include "util/number_picture.h"

namespace penmap {
namespace {

constexpr std::string_view kPairPicture = "  ### --### ";
constexpr std::string_view kFiller = "      ";

}  // namespace

std::string overview_header() {
  std::string header;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) header += "    ";
    header += messages::kOverviewLabel;
  }
  return header;
}

std::string overview_row(const PairTables& tables, int first) {
  const int last = std::min(first + 3, static_cast<int>(tables.row_count));
  std::string out;
  for (int k = first; k <= last; ++k) {
    const auto& row = tables.rows[static_cast<std::size_t>(k)];
    out += util::format_using(kPairPicture, {row[1], row[2]});
    if (k < last) out += kFiller;
  }
  return out;
}

}  // namespace penmap
