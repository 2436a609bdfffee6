// What the flow insight reads off the nodes' values: the variables they use and set, the
// prompts they play, what a server needs for them.
#include "document/flow_insight_analysis.h"

#include "document/kind_catalogue.h"
#include "document/messages.h"
#include "document/text_util.h"
#include "document/vocara_doc.h"

#include <algorithm>
#include <iterator>

namespace vocara::insight {

namespace {

// Properties that name the variable a node writes (with or without its dollar signs).
bool writesByName(NodeKind kind, std::string_view key)
{
    switch (kind) {
    case Kind::SetVar:
    case Kind::Op:
        return key == "var";
    case Kind::DbTransaction:
    case Kind::UserInput:
    case Kind::MultiDTMF:
        return key == "retVar";
    case Kind::ACCESSFILES:
        return key == "TextVar";
    case Kind::REGEDIT:
        return key == "ValueData";
    default:
        return false;
    }
}

} // namespace

void Analysis::beginValues()
{
    for (const Variable &variable : m_doc.variables().items())
        m_uses[lowerCase(variable.name)].declared = variable.name;
    const KindCatalogue &catalogue = m_doc.catalogue();
    m_promptKeys[0] = catalogue.propertyIndex(Kind::PlayWave, "file");
    m_promptKeys[1] = catalogue.propertyIndex(Kind::MultiDTMF, "file");
    m_promptKeys[2] = catalogue.propertyIndex(Kind::UserInput, "wavefile");
}

void Analysis::scanValues(std::uint32_t at, const NodeData &node)
{
    const bool asterisk = m_doc.isAsteriskMode();
    auto refer = [&](const std::string &name, bool write) {
        Use &use = m_uses[lowerCase(name)];
        if (write) {
            if (use.writes++ == 0)
                use.firstWriter = at;
        } else {
            ++use.reads;
        }
        if (use.declared.empty()) {
            add(FindingKind::UndeclaredVariable, Severity::Warning, at,
                Msg::fillIn(write ? Text::UndeclaredSet : Text::Undeclared, {name}));
        } else if (use.declared != name) {
            add(FindingKind::VariableCase, asterisk ? Severity::Warning : Severity::Note, at,
                Msg::fillIn(asterisk ? Text::OtherCase : Text::OtherCaseNote,
                            {name, use.declared}));
        }
    };
    if (node.kind == Kind::PlayValue)
        m_speakers.push_back(node.id);
    if (const KindDescriptor *kind = m_doc.catalogue().descriptor(node.kind)) {
        for (size_t p = 0; p < kind->properties.size() && p < node.values.size(); ++p) {
            const PropertyDescriptor &property = kind->properties[p];
            const std::string &value = node.values[p];
            if (property.key == TooltipKey || value.find('$') == std::string::npos) {
                if (!value.empty() && writesByName(node.kind, property.key) && isIdentifier(value))
                    refer(value, true);
                continue;
            }
            if (writesByName(node.kind, property.key)) {
                std::string name;
                std::copy_if(value.begin(), value.end(), std::back_inserter(name),
                             [](char c) { return c != '$'; });
                if (isIdentifier(name)) {
                    refer(name, true);
                    if (node.kind == Kind::Op)
                        refer(name, false);
                    continue;
                }
            }
            for (const std::string &name : referencedVariables(value))
                refer(name, false);
        }
    }

    // The prompts, each name once with the nodes that play it. Names are looked at in place:
    // the document holds them while the analysis runs.
    const int key = node.kind == Kind::PlayWave    ? m_promptKeys[0]
                    : node.kind == Kind::MultiDTMF ? m_promptKeys[1]
                    : node.kind == Kind::UserInput ? m_promptKeys[2]
                                                   : -1;
    if (key < 0 || static_cast<size_t>(key) >= node.values.size())
        return;
    const std::string &name = node.values[static_cast<size_t>(key)];
    if (name.find_first_not_of(' ') == std::string::npos)
        return;
    auto [it, added] = m_promptsByName.try_emplace(name, m_result.prompts.size());
    if (added) {
        PromptFile file;
        file.name = name;
        file.madeAtRunTime = name.find('$') != std::string::npos;
        m_result.prompts.push_back(std::move(file));
    }
    m_result.prompts[it->second].nodes.push_back(node.id);
}

void Analysis::endValues()
{
    // The number speaker reads its language from "lang".
    if (!m_speakers.empty())
        if (auto it = m_uses.find("lang"); it != m_uses.end())
            ++it->second.reads;
    for (const Variable &variable : m_doc.variables().items()) {
        const Use &use = m_uses[lowerCase(variable.name)];
        // Every new flow comes with the built-in ones: nobody declared them to use them.
        const bool builtIn = std::any_of(
            std::begin(BuiltInVariable::All), std::end(BuiltInVariable::All),
            [&](const BuiltInVariable::Entry &entry) { return entry.name == variable.name; });
        if (builtIn)
            continue;
        if (use.reads == 0 && use.writes == 0)
            add(FindingKind::UnusedVariable, Severity::Note, NoIndex,
                Msg::fillIn(Text::Unused, {variable.name}));
        else if (use.reads == 0)
            add(FindingKind::UnreadVariable, Severity::Note, use.firstWriter,
                Msg::fillIn(Text::Unread, {variable.name}));
    }

    // The number speaker's files, for a flow that speaks values, told at the first node that
    // does: a missing digit concerns every one of them alike.
    if (m_options.spokenPrompts && !m_speakers.empty()) {
        std::string language = "English";
        for (const Variable &variable : m_doc.variables().items())
            if (equalsIgnoringCase(variable.name, "lang") && !variable.defaultValue.empty())
                language = variable.defaultValue;
        for (const std::string &name : m_options.spokenPrompts(language)) {
            PromptFile file;
            file.name = name;
            file.spoken = true;
            file.nodes = m_speakers;
            m_result.prompts.push_back(std::move(file));
        }
    }

    if (!m_options.probe)
        return;
    for (PromptFile &file : m_result.prompts) {
        if (m_options.cancel && m_options.cancel->load(std::memory_order_relaxed))
            return;
        if (file.madeAtRunTime)
            continue;
        file.check = m_options.probe(file.name);
        file.checked = true;
        if (file.check.found && file.check.playable && !file.spoken)
            m_result.promptSeconds += file.check.seconds;
        for (NodeId id : file.spoken ? std::vector<NodeId>{file.nodes.front()} : file.nodes) {
            const std::uint32_t at = m_graph.index(id);
            if (!file.check.found)
                add(FindingKind::MissingPrompt, Severity::Warning, at,
                    Msg::fillIn(Text::MissingPrompt, {file.name, file.check.path}));
            else if (!file.check.playable)
                add(FindingKind::UnplayablePrompt, Severity::Warning, at,
                    Msg::fillIn(Text::UnplayablePrompt, {file.name, file.check.format}));
        }
    }
}

void Analysis::deployNeeds()
{
    if (!m_doc.isAsteriskMode())
        return;
    const DialplanSettings &settings = m_doc.dialplanSettings();
    size_t agi = 0;
    bool records = false;
    bool speaks = false;
    std::vector<std::string> contexts;
    for (std::uint32_t i = 0; i < m_graph.size(); ++i) {
        switch (m_graph.kinds[i]) {
        case Kind::TTS:
            speaks = true;
            ++agi;
            break;
        case Kind::DbTransaction:
        case Kind::CSConnection:
        case Kind::ACCESSFILES:
            ++agi;
            break;
        case Kind::Record:
            records = true;
            break;
        case Kind::Transfer:
        case Kind::TransferPBX: {
            std::string context = m_doc.nodeValue(m_graph.ids[i], "context");
            if (context.find_first_not_of(' ') == std::string::npos)
                context = "default";
            if (std::find(contexts.begin(), contexts.end(), context) == contexts.end())
                contexts.push_back(context);
            break;
        }
        default:
            break;
        }
    }
    if (agi > 0)
        m_result.deploy.push_back(Msg::fillIn(Text::DeployAgi, {countOf(agi, "node")}));
    for (const PromptFile &file : m_result.prompts) {
        if (file.madeAtRunTime)
            continue;
        std::string played = replaceAll(file.name, "\\", "/");
        if (endsWithIgnoringCase(played, ".wav"))
            played.resize(played.size() - 4);
        if (!played.starts_with('/'))
            played = settings.SoundFilePath + played;
        m_result.deploy.push_back(Msg::fillIn(Text::DeploySound, {played}));
    }
    for (const std::string &context : contexts)
        m_result.deploy.push_back(Msg::fillIn(Text::DeployContext, {context}));
    if (records)
        m_result.deploy.push_back(Msg::fillIn(Text::DeployRecordings, {settings.RecordedPath}));
    if (speaks)
        m_result.deploy.push_back(Msg::fillIn(Text::DeploySpeech, {settings.TTSFilesPath}));
}

} // namespace vocara::insight
