// Just enough JSON to write the headless transcript: compact objects on one line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace penmap::util::json {

// A JSON string of UTF-8 text. A byte that is not part of valid UTF-8 is written as the
// four characters \xNN, as the transcript shows undecodable bytes everywhere.
std::string quote(std::string_view utf8);

// [a,b,...] of values that are JSON already.
std::string array(const std::vector<std::string>& values);
// ["a","b",...] of UTF-8 texts.
std::string string_array(const std::vector<std::string>& texts);

// An object whose keys keep the order they were added in.
class Object {
 public:
  Object& string(std::string_view key, std::string_view utf8);
  Object& number(std::string_view key, long long value);
  Object& raw(std::string_view key, std::string_view json_value);
  // The whole object, "{...}".
  std::string str() const { return body_ + "}"; }

 private:
  std::string body_ = "{";
};

}  // namespace penmap::util::json
