/*
 * Generates pseudo-random drawing text from a seed and splits such text back into lines. One
 * generator feeds every draw in sequence, so adding, removing or reordering a draw changes all the
 * output after it. The two functions agree on CR LF as the line end.
 */
#include "bench/drawing.h"

#include "messages/samples.h"

#include <cstdio>
#include <random>
#include <string_view>

namespace penmap::bench {

std::string make_drawing(std::size_t records, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> digit(0, 9);
  std::string out;
  out.reserve(records * 50);
  char number[32];
  const auto coord = [&](double low, double high) {
    std::snprintf(number, sizeof number, " %.3f", low + (high - low) * unit(rng));
    out += number;
  };
  // Writes one character, so value must be 0 to 9, the range digit draws from.
  const auto attribute = [&](int value) {
    out += ' ';
    out += static_cast<char>('0' + value);
  };
  for (std::size_t i = 0; i < records; ++i) {
    const double kind = unit(rng);
    // Both digits are drawn before the branch, even for the last kind of record, which uses
    // neither.
    const int c = digit(rng);
    const int w = digit(rng);
    if (kind < 0.70) {
      out += "/\t";
      for (int k = 0; k < 4; ++k) coord(-5000, 5000);
      out += " 1";
      attribute(c);
      out += " 0 0";
      attribute(w);
    } else if (kind < 0.82) {
      out += "@\t";
      coord(-5000, 5000);
      coord(-5000, 5000);
      coord(1, 900);
      out += " 0 360 1";
      attribute(c);
      out += " 0 0";
      attribute(w);
    } else if (kind < 0.90) {
      out += "#\t";
      for (int k = 0; k < 4; ++k) coord(-5000, 5000);
      out += " 1";
      attribute(c);
      out += " 0 0 0";
      attribute(w);
      out += " 1";
    } else if (kind < 0.98) {
      // Splits the 0.90 to 0.98 band: about 5% of records become "N" and 3% "<L".
      out += kind < 0.95 ? "N\t" : "<L\t";
      coord(-5000, 5000);
      coord(-5000, 5000);
      attribute(c);
      out += " 1 0 ";
      attribute(w);
    } else {
      out += "ch";
      coord(-5000, 5000);
      coord(-5000, 5000);
      out += " ";
      out += messages::kSampleDimensionLine;
    }
    out += "\r\n";
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& drawing) {
  std::vector<std::string> lines;
  std::string_view rest = drawing;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    lines.emplace_back(rest.substr(0, end));
    // Without a final CR LF, end is npos: substr has taken the whole remainder and this empties
    // it, ending the loop.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
  }
  return lines;
}

}  // namespace penmap::bench
