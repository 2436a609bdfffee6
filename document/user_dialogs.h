#pragma once

#include <string_view>

namespace vocara {

enum class Answer { Yes, No, Cancel, Always };
// TrustFlow offers "Allow once" (Yes), "Always for this flow" (Always) and "Cancel".
enum class Question { YesNo, YesNoCancel, TrustFlow };

// Everything the core says to the user goes through here, so that each front end shows it its
// own way and tests can read every text.
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    virtual void inform(std::string_view text) = 0;
    virtual void warn(std::string_view text) = 0;
    virtual void error(std::string_view text) = 0;
    // An error with why it happened, for a user to find the fault (a line and column, a
    // system's reason); shown as the message's detail where the front end has room for one.
    virtual void errorWithDetail(std::string_view text, std::string_view detail)
    {
        (void)detail;
        error(text);
    }
    virtual Answer ask(std::string_view question, Question buttons) = 0;
};

} // namespace vocara
