// The direction of the rewrite: which of a record's numbers is looked up in the table and
// which is replaced by its counterpart.
#pragma once

#include <cstdint>

namespace penmap {

// The form's option buttons choose it (RADIO1, RADIO2); the settings file keeps it as the
// button's digit, and the reports show that digit.
enum class Direction : std::int16_t {
  kColourToWidth = 1,  // the record's colour is the key, its width is replaced
  kWidthToColour = 2,  // the record's width is the key, its colour is replaced
};

// Both, in the order of their option buttons.
inline constexpr Direction kDirections[] = {Direction::kColourToWidth, Direction::kWidthToColour};

// The direction a stored number names: only 2 is width to colour.
constexpr Direction direction_from_number(int number) {
  return number == 2 ? Direction::kWidthToColour : Direction::kColourToWidth;
}

// The digit the settings file stores and the option button's name ends with.
constexpr std::int16_t direction_number(Direction direction) {
  return static_cast<std::int16_t>(direction);
}

}  // namespace penmap
