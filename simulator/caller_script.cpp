#include "simulator/caller_script.h"

#include <algorithm>

namespace vocara {

std::optional<std::string> parseCallerScript(std::string_view script,
                                             std::vector<std::string> &tokens)
{
    tokens.clear();
    for (size_t start = 0; !script.empty() && start <= script.size();) {
        const size_t comma = std::min(script.find(',', start), script.size());
        const std::string token(script.substr(start, comma - start));
        if (token != "T" && token != "w" &&
            !(token.size() == 1 &&
              std::string_view("0123456789*#").find(token[0]) != std::string_view::npos))
            return token;
        tokens.push_back(token);
        start = comma + 1;
    }
    return std::nullopt;
}

} // namespace vocara
