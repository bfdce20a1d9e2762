/*
 * Builds the overview's text, one header and one string per row of pairs. The caller steps first
 * through the tables; each row here is cut off at the pairs in effect.
 */
#include "definitions/overview.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "messages/form.h"
#include "util/number_picture.h"

namespace penmap {
namespace {

constexpr std::string_view kPairPicture = "  ### --### ";
// With the picture's 12 characters this makes 18 columns from pair to pair.
constexpr std::string_view kFiller = "      ";

}  // namespace

std::string overview_header() {
  std::string header;
  for (std::size_t i = 0; i < kOverviewPairsPerRow; ++i) {
    if (i > 0) header += "    ";
    header += messages::kOverviewLabel;
  }
  return header;
}

std::string overview_row(const PairTables& tables, std::size_t first) {
  const std::span<const Pair> pairs = tables.pairs();
  // With 6 pairs, first = 4 gives end 6, so the last row holds two.
  const std::size_t end = std::min(first + kOverviewPairsPerRow, pairs.size());
  std::string out;
  for (std::size_t k = first; k < end; ++k) {
    if (k > first) out += kFiller;
    out += util::format_using(kPairPicture, {pairs[k].colour, pairs[k].width});
  }
  return out;
}

}  // namespace penmap
