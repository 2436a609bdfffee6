#pragma once

#include <cctype>
#include <string>

namespace vocara::test {

// A JSON value, well formed from its first character to its last (what a reader of the output
// needs, without a library for it).
class JsonCheck
{
public:
    explicit JsonCheck(const std::string &text)
        : m_text(text)
    {}
    bool wellFormed()
    {
        space();
        return value() && (space(), m_at == m_text.size());
    }

private:
    void space()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    bool eat(char c)
    {
        space();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool string()
    {
        if (!eat('"'))
            return false;
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            if (static_cast<unsigned char>(m_text[m_at]) < 0x20)
                return false;
            m_at += m_text[m_at] == '\\' ? 2 : 1;
        }
        return eat('"');
    }
    bool value()
    {
        space();
        if (m_at >= m_text.size())
            return false;
        const char c = m_text[m_at];
        if (c == '"')
            return string();
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++m_at;
            if (eat(close))
                return true;
            do {
                if (c == '{' && !(string() && eat(':')))
                    return false;
                if (!value())
                    return false;
            } while (eat(','));
            return eat(close);
        }
        const size_t start = m_at;
        while (m_at < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_at])) ||
                                        m_text[m_at] == '.' || m_text[m_at] == '-'))
            ++m_at;
        return m_at > start;
    }
    const std::string &m_text;
    size_t m_at = 0;
};

} // namespace vocara::test
