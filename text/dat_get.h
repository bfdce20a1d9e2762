// The tool's one tokenizer: splits a line into its fields, the runs of bytes above 0x20.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace penmap::text {

// Slots 0 to 100; fields go to slots 1..count, slot 0 is never written.
using FieldArray = std::array<std::string, 101>;

// Splits line into fields[1..count]. Slots above count keep what they held.
// More than 100 fields: error 9 (fields 1..100 stored); a line over 32,767 bytes: error 6.
void DAT_GET(std::string_view line, FieldArray& fields, std::int16_t& count);

}  // namespace penmap::text
