#pragma once

#include <string>
#include <string_view>

namespace orvex::test {

/// Runs a shell command with `input` as its standard input, and returns its standard output. For
/// checking our results against another program's. Throws if the command fails.
std::string runTool(const std::string& command, std::string_view input = {});

}  // namespace orvex::test
