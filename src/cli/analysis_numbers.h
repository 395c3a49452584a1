#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vek::cli {

// A whole number without sign (digits only, surrounding blanks allowed), up to 2^64 - 1.
std::optional<std::uint64_t> ParseCount(std::string_view text);

// An option's number in base units with an optional SI prefix; the reason when it is none.
std::optional<std::string> ParseOptionNumber(const char* option, std::string_view text, double& out);

}  // namespace vek::cli
