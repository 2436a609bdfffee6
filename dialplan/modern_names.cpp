// The names a dialplan for today's Asterisk gives its contexts and labels, and the arguments it
// writes.
#include "dialplan/modern_dialplan.h"

#include <algorithm>
#include <cctype>

namespace vocara {

namespace {

std::uint64_t mixed(std::uint64_t value)
{
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return value;
}

} // namespace

std::string ModernDialplan::safeName(std::string_view name)
{
    std::string safe;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        safe += u < 0x80 && (std::isalnum(u) || c == '_' || c == '-') ? c : '_';
    }
    return safe;
}

std::string ModernDialplan::argument(std::string_view text)
{
    std::string escaped;
    int depth = 0; // inside "${...}" or "$[...]", which Asterisk replaces before it splits
    std::vector<char> closers;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '$' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '[')) {
            closers.push_back(text[i + 1] == '{' ? '}' : ']');
            ++depth;
            escaped += c;
            escaped += text[++i];
            continue;
        }
        if (depth > 0) {
            if (c == closers.back()) {
                closers.pop_back();
                --depth;
            }
            escaped += c;
            continue;
        }
        if (c == ',' || c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool ModernDialplan::NameSet::insert(std::uint64_t context, std::string_view name)
{
    std::uint64_t key = mixed(std::hash<std::string_view>{}(name) ^ mixed(context + 1));
    if (key == 0)
        key = 1; // an empty slot holds 0
    if ((m_count + 1) * 4 > m_slots.size() * 3) {
        std::vector<std::uint64_t> old(std::max<size_t>(64, m_slots.size() * 2), 0);
        old.swap(m_slots);
        m_count = 0;
        for (std::uint64_t held : old) {
            if (held == 0)
                continue;
            size_t slot = held & (m_slots.size() - 1);
            while (m_slots[slot] != 0)
                slot = (slot + 1) & (m_slots.size() - 1);
            m_slots[slot] = held;
            ++m_count;
        }
    }
    size_t slot = key & (m_slots.size() - 1);
    while (m_slots[slot] != 0) {
        if (m_slots[slot] == key)
            return false;
        slot = (slot + 1) & (m_slots.size() - 1);
    }
    m_slots[slot] = key;
    ++m_count;
    return true;
}

// `base`, or base_2, base_3 ... : the first that `taken` does not hold yet, which it then
// holds.
std::string ModernDialplan::firstFree(std::uint64_t context, const std::string &base,
                                      NameSet &taken)
{
    if (taken.insert(context, base))
        return base;
    int &next = m_suffixes.try_emplace(std::to_string(context) + "\n" + base, 2).first->second;
    while (!taken.insert(context, base + "_" + std::to_string(next)))
        ++next;
    return base + "_" + std::to_string(next++);
}

} // namespace vocara
