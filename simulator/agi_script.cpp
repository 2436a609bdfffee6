#include "simulator/agi_script.h"

#include "document/text_util.h"
#include "platform/spawn.h"
#include "simulator/messages.h"
#include "simulator/node_actions.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <istream>
#include <ostream>
#include <unistd.h>

namespace vocara {

namespace {

// Words between single blanks: two blanks in a row leave an empty word, as an empty
// variable in the dialplan's line does.
std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t blank = text.find(' ', at);
        out.emplace_back(text.substr(at, blank == std::string_view::npos ? blank : blank - at));
        if (blank == std::string_view::npos)
            return out;
        at = blank + 1;
    }
}

std::string joined(const std::vector<std::string> &parts, size_t from, size_t to)
{
    std::string text;
    for (size_t i = from; i < to; ++i)
        text += (i == from ? "" : " ") + parts[i];
    return text;
}

// The part between the first and the last double quote, and what is before and after it.
struct Quoted
{
    std::string_view head;
    std::string_view body;
    std::string_view tail;
};
std::optional<Quoted> quoted(std::string_view text)
{
    const size_t open = text.find('"');
    const size_t close = text.rfind('"');
    if (open == std::string_view::npos || close == open)
        return std::nullopt;
    return Quoted{text.substr(0, open), text.substr(open + 1, close - open - 1),
                  text.substr(close + 1)};
}

std::optional<QenStarRequest> speech(std::string_view rest)
{
    const size_t blank = rest.rfind(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    QenStarRequest request;
    request.kind = QenStarRequest::Kind::Speech;
    request.variable = std::string(rest.substr(blank + 1));
    std::string_view text = rest.substr(0, blank);
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        text = text.substr(1, text.size() - 2);
    request.text = std::string(text);
    return request;
}

std::optional<QenStarRequest> database(std::string_view argument)
{
    const std::optional<Quoted> parts = quoted(argument);
    if (!parts || parts->tail.size() < 2 || parts->tail.front() != ' ')
        return std::nullopt;
    // DB, the language, the source, the user and the password, then the quoted query.
    const std::vector<std::string> head = words(parts->head);
    if (head.size() != 6 || !head[5].empty())
        return std::nullopt;
    QenStarRequest request;
    request.kind = QenStarRequest::Kind::Database;
    request.source = head[2];
    request.text = std::string(parts->body);
    request.variable = std::string(parts->tail.substr(1));
    return request;
}

std::optional<QenStarRequest> connection(std::string_view argument)
{
    QenStarRequest request;
    request.kind = QenStarRequest::Kind::Connection;
    const std::optional<Quoted> parts = quoted(argument);
    // Without a message: CS port address 1 file.
    const std::vector<std::string> head = words(parts ? parts->head : argument);
    if (head.size() < 5)
        return std::nullopt;
    request.port = head[1];
    request.address = head[2];
    request.sendFile = head[3] == "1";
    if (!parts) {
        request.file = joined(head, 4, head.size());
        return request;
    }
    // CS port address 0 1 "body", or CS port address f file m "body".
    if (!parts->tail.empty() || head.back() != "" || head.size() < 6)
        return std::nullopt;
    request.sendMessage = head[head.size() - 2] == "1";
    request.file = head.size() > 6 ? joined(head, 4, head.size() - 2) : std::string();
    request.text = std::string(parts->body);
    return request;
}

std::optional<QenStarRequest> fileAccess(std::string_view argument)
{
    QenStarRequest request;
    request.kind = QenStarRequest::Kind::File;
    const std::optional<Quoted> parts = quoted(argument);
    std::vector<std::string> head = words(parts ? parts->head : argument);
    // ACC path operation access "text", or ACC path operation Read variable.
    if (head.size() < 5 || (parts && (!parts->tail.empty() || !head.back().empty())))
        return std::nullopt;
    const std::string last = head.back();
    head.pop_back();
    const std::string access = lowerCase(head.back());
    const std::string operation = head[head.size() - 2];
    if ((access != "read" && access != "write") ||
        (operation != "Open" && operation != "Create" && operation != "Delete"))
        return std::nullopt;
    request.write = access == "write";
    request.operation = operation + " File";
    request.file = joined(head, 1, head.size() - 2);
    if (parts)
        request.text = std::string(parts->body);
    else
        request.variable = last;
    return request;
}

// A value as one argument of an AGI command: in double quotes, with quotes and backslashes
// escaped, on one line.
std::string agiQuoted(std::string_view value)
{
    std::string text = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c == '\n' || c == '\r' ? ' ' : c;
    }
    return text + "\"";
}

std::string trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

std::optional<QenStarRequest> parseQenStarRequest(std::string_view argument)
{
    std::optional<QenStarRequest> request;
    if (argument.starts_with("TTS "))
        request = speech(argument.substr(4));
    else if (argument.starts_with("DB "))
        request = database(argument);
    else if (argument.starts_with("CS "))
        request = connection(argument);
    else if (argument.starts_with("ACC "))
        request = fileAccess(argument);
    // What comes back goes into a variable of the dialplan: only a name it can take.
    if (request && !request->variable.empty() && !isVariableName(request->variable))
        return std::nullopt;
    if (request && request->kind == QenStarRequest::Kind::Speech && request->variable.empty())
        return std::nullopt;
    return request;
}

AgiConfig readAgiConfig(const std::filesystem::path &file)
{
    AgiConfig config;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string::npos)
            continue;
        const std::string key = trimmed(std::string_view(line).substr(0, equals));
        const std::string value = trimmed(std::string_view(line).substr(equals + 1));
        if (key == "DataSource")
            config.dataSource = value;
        else if (key == "SpeechFolder" && !value.empty())
            config.speechFolder = value;
    }
    return config;
}

AgiScript::AgiScript(std::istream &in, std::ostream &out, NodeActions &actions, AgiConfig config)
    : m_in(in)
    , m_out(out)
    , m_actions(actions)
    , m_config(std::move(config))
{}

bool AgiScript::readLine(std::string &line)
{
    line.clear();
    for (int c; (c = m_in.get()) != std::char_traits<char>::eof();) {
        if (c == '\n')
            return true;
        if (line.size() == MaxLine)
            return false;
        line += static_cast<char>(c);
    }
    return false;
}

bool AgiScript::setVariable(std::string_view name, std::string_view value)
{
    m_out << "SET VARIABLE " << name << ' ' << agiQuoted(value) << '\n' << std::flush;
    std::string reply;
    return readLine(reply) && reply.starts_with("200");
}

int AgiScript::run()
{
    // The channel's variables, up to the blank line that ends them.
    std::string argument;
    std::string line;
    bool ended = false;
    for (size_t count = 0; count <= MaxVariables && readLine(line); ++count) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) {
            ended = true;
            break;
        }
        if (line.starts_with("agi_arg_1: "))
            argument = line.substr(11);
    }
    if (!ended)
        return 1;
    const std::optional<QenStarRequest> request = parseQenStarRequest(argument);
    const bool ok = request && carryOut(*request);
    return setVariable("QENStarResult", ok ? "1" : "0") ? 0 : 1;
}

std::optional<std::string> AgiScript::speechFile(std::string_view text)
{
    const std::optional<std::string> made = m_actions.speak(text, SimulatorText::SpeechEngine);
    if (!made)
        return std::nullopt;
    // Named after the text, so that the same words are made once; written as Asterisk plays
    // a wave (8 kHz, 16-bit, mono) under a temporary name first.
    const std::string name =
        "qen-" + std::to_string(std::hash<std::string_view>()(text) & 0xffffffffffffull);
    std::error_code error;
    std::filesystem::create_directories(m_config.speechFolder, error);
    const std::filesystem::path target = m_config.speechFolder / (name + ".wav");
    const std::filesystem::path temporary =
        m_config.speechFolder / ("." + name + "." + std::to_string(::getpid()) + ".wav");
    const ProgramResult converted = runAndWait({"sox", *made, "-r", "8000", "-c", "1", "-b", "16",
                                                "-e", "signed-integer", temporary.string()});
    if (!converted.succeeded()) {
        std::filesystem::remove(temporary, error);
        return std::nullopt;
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return std::nullopt;
    }
    return name;
}

bool AgiScript::carryOut(const QenStarRequest &request)
{
    std::optional<std::string> read;
    switch (request.kind) {
    case QenStarRequest::Kind::Speech: {
        const std::optional<std::string> name =
            request.text.empty() ? std::nullopt : speechFile(request.text);
        return name && setVariable(request.variable, *name);
    }
    case QenStarRequest::Kind::Database: {
        const std::string &source = request.source.empty() ? m_config.dataSource : request.source;
        const bool ok = m_actions.queryDatabase(source, request.text, read);
        if (read && !request.variable.empty())
            setVariable(request.variable, *read);
        return ok;
    }
    case QenStarRequest::Kind::Connection:
        return m_actions.connect(request.address, request.port, request.sendFile, request.file,
                                 request.sendMessage, request.text);
    case QenStarRequest::Kind::File: {
        const bool ok = m_actions.accessFile(request.file, request.operation, request.write,
                                             request.text, read);
        if (ok && read && !request.variable.empty())
            setVariable(request.variable, *read);
        return ok;
    }
    }
    return false;
}

} // namespace vocara
