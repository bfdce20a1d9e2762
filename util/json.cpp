/*
 * Builds compact JSON by appending to strings. Quoting walks its input one UTF-8 sequence at a
 * time, and the sequence check decides whether the next bytes are copied, escaped or spelled out
 * in hex. An object's members, whatever their type, pass through raw, which alone extends the
 * body. Values given as JSON already are not checked.
 */
#include "util/json.h"

#include "util/utf8.h"

namespace penmap::util::json {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";  // as the display of code page 932 writes them

// Length of the valid UTF-8 sequence at the start of text, or 0 when it is not one.
std::size_t utf8_length(std::string_view text) {
  // Reads the first byte unchecked, so text must not be empty; the loop in quote sees to that.
  const util::Utf8Lead lead = util::utf8_lead(static_cast<unsigned char>(text[0]));
  if (lead.length <= 1) return lead.length;
  if (text.size() < lead.length) return 0;
  // The second byte has its own range: after 0xE0 it starts at 0xA0, so E0 80 80 is refused as
  // overlong.
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < lead.second_low || second > lead.second_high) return 0;
  for (std::size_t i = 2; i < lead.length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 || b > 0xBF) return 0;
  }
  return lead.length;
}

}  // namespace

std::string quote(std::string_view utf8) {
  std::string out = "\"";
  while (!utf8.empty()) {
    const auto c = static_cast<unsigned char>(utf8[0]);
    const std::size_t length = utf8_length(utf8);
    if (length == 0) {
      // The backslash is itself escaped, so a JSON parser gives back \x8A as four characters. One
      // byte is consumed, and the byte after it is tried as a new start.
      out += "\\\\x";
      out += kUpperHex[c >> 4];
      out += kUpperHex[c & 0x0F];
      utf8.remove_prefix(1);
      continue;
    }
    if (length > 1) {
      out.append(utf8.substr(0, length));
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\b') {
      out += "\\b";
    } else if (c == '\f') {
      out += "\\f";
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
    utf8.remove_prefix(length);
  }
  out += '"';
  return out;
}

std::string array(const std::vector<std::string>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += values[i];
  }
  return out + "]";
}

std::string string_array(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    out += quote(texts[i]);
  }
  return out + "]";
}

Object& Object::raw(std::string_view key, std::string_view json_value) {
  // The body starts as "{", so a size over 1 means a member is there and needs a comma. A repeated
  // key is written twice.
  if (body_.size() > 1) body_ += ',';
  body_ += quote(key);
  body_ += ':';
  body_ += json_value;
  return *this;
}

Object& Object::string(std::string_view key, std::string_view utf8) {
  return raw(key, quote(utf8));
}

Object& Object::number(std::string_view key, long long value) {
  return raw(key, std::to_string(value));
}

}  // namespace penmap::util::json
