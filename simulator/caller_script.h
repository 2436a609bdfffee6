#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vocara {

// A scripted caller's keys, as `simulate --caller` takes them: tokens between commas, each a
// key (0-9, * or #), "T" (the input time runs out) or "w" (a pause). An empty script is a
// caller who hangs up at the first wait. The first bad token when there is one.
std::optional<std::string> parseCallerScript(std::string_view script,
                                             std::vector<std::string> &tokens);

} // namespace vocara
