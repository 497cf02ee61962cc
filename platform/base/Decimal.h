#pragma once
// A number written in decimal and nothing else but blanks around it, with an optional sign, as
// QString's toLong and toDouble take one: always the C locale's form, whatever locale the
// program runs in. Nothing when the text is no such number or does not fit the type.
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace platform {

template <typename Number> std::optional<Number> ParseDecimal(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  // from_chars takes a minus sign but no plus sign.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-')
    text.remove_prefix(1);
  Number value{};
  const char *end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end)
    return std::nullopt;
  return value;
}

} // namespace platform
