#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vek::cli {

// Whether the argument is the option itself, alone or as "--name=value".
bool IsOptionNamed(const std::string& arg, std::string_view name);

// An option that takes a value, given as "--name=value" or as "--name value": the name, and the
// value (the index moved past a separate value). False when a separate value is missing; the
// caller says what was expected.
bool SplitOptionValue(const std::vector<std::string>& args, std::size_t& i, std::string& name, std::string& value);

}  // namespace vek::cli
