#include "document/flow_storage.h"
#include "document/dialplan_exporter.h"
#include "document/flow_file_reader.h"
#include "document/flow_format.h"
#include "document/flow_reader.h"
#include "document/flow_trailer.h"
#include "document/flow_writer.h"
#include "document/messages.h"
#include "document/run_lock.h"
#include "document/user_dialogs.h"
#include "document/vocara_doc.h"
#include "document/xml_reader.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vocara {

namespace {

int floorDiv(int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// The XML reader says where it stopped as a byte offset; a user looks for a line and column.
std::string placeOfError(const std::filesystem::path &file, const std::string &error)
{
    constexpr std::string_view Marker = " at offset ";
    const size_t at = error.rfind(Marker);
    if (at == std::string::npos)
        return error;
    const unsigned long long offset =
        std::strtoull(error.c_str() + at + Marker.size(), nullptr, 10);
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(file.c_str(), "rb"),
                                                        &std::fclose);
    if (!in)
        return error;
    unsigned long long line = 1;
    unsigned long long column = 1;
    unsigned long long read = 0;
    int c = 0;
    while (read < offset && (c = std::fgetc(in.get())) != EOF) {
        ++read;
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    // Markup the file ends inside of: it was cut short.
    const bool truncated = error.starts_with("unterminated");
    std::string text = error.substr(0, at) + " at line " + std::to_string(line) + ", column " +
                       std::to_string(column);
    return truncated ? "truncated: " + text : text;
}

} // namespace

FlowStorage::FlowStorage(CVocaraDoc &doc, UserDialogs &dialogs)
    : m_doc(doc)
    , m_dialogs(dialogs)
    , m_userFolder(vocara::userFolder())
    , m_defaultSaveFolder(m_userFolder.string())
{}

bool FlowStorage::refuseWhileRunning() const
{
    return m_runLock && m_runLock->refuse(m_dialogs);
}

bool FlowStorage::newDocument()
{
    if (refuseWhileRunning())
        return false;
    // The document of start-up is a new one like any other, so that its work can be saved.
    if (!m_defaultTreePath.empty() && !m_defaultTreeOpened &&
        open(m_defaultTreePath, modeForPath(m_defaultTreePath))) {
        m_defaultTreeOpened = true;
        return true;
    }
    // Also when the default flow could not be opened: the user still gets a new flow. The
    // old one goes first, so that changing the mode has no nodes to carry over.
    m_doc.resetContent();
    m_doc.setMode(DocumentMode::Asterisk);
    m_doc.resetContent();
    m_doc.setPath({});
    m_doc.setModified(false);
    return true;
}

bool FlowStorage::flowSource(const std::string &path, std::filesystem::path &source)
{
    if (modeForPath(path) != DocumentMode::Asterisk) {
        source = path;
        return true;
    }
    source = m_userFolder / FlowFiles::ExtractedFlow;
    if (!ExtractFlow(path, source)) {
        m_dialogs.error(Msg::NoQflStructure);
        return false;
    }
    return true;
}

bool FlowStorage::open(const std::string &path, DocumentMode layout)
{
    if (refuseWhileRunning())
        return false;
    // Everything that can fail comes before the current flow is touched: the file is read
    // once to check it, and once more into the document.
    std::filesystem::path source;
    if (!flowSource(path, source))
        return false;
    struct Extracted
    {
        std::filesystem::path file;
        ~Extracted()
        {
            std::error_code ignored;
            if (!file.empty())
                std::filesystem::remove(file, ignored);
        }
    } extracted{source == std::filesystem::path(path) ? std::filesystem::path() : source};
    // Both readings go through one open file: a save that replaces it meanwhile does not
    // change what they read.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(source.c_str(), "rb"),
                                                          &std::fclose);
    FlowFileCheck check;
    std::string why;
    if (file && m_progress) {
        std::error_code ignored;
        const std::uintmax_t size = std::filesystem::file_size(source, ignored);
        m_progress->before = 0;
        m_progress->total = size == std::uintmax_t(-1) ? 0 : 2 * size;
    }
    auto cancelled = [&] {
        return m_progress && m_progress->cancelled;
    };
    if (!file) {
        why = std::strerror(errno);
    } else if (!parseXmlFile(file.get(), check, &why, MaxXmlDepth, XmlBlockBytes, m_progress)) {
        if (cancelled())
            return false;
        why = placeOfError(source, why);
    } else if (!check.isFlow()) {
        why = check.problem();
    } else if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
        why = std::strerror(errno);
    }
    if (!why.empty()) {
        m_dialogs.errorWithDetail(Msg::InvalidFlowFile, why);
        return false;
    }
    bool converting = false;
    if (!check.hasVersion() || check.version() != FlowXml::Version) {
        if (m_dialogs.ask(Msg::OldVersionQuestion, Question::YesNo) == Answer::Yes)
            converting = true;
    }

    m_doc.setMode(layout);
    m_doc.resetContent();
    XmlImage skeleton = newXmlImage();
    FlowReader reader(m_doc);
    reader.setKeepNames(!converting);
    m_doc.ensureGridColumns(InitialGridColumns);
    FlowFileLoad load(reader, *skeleton, m_doc.startNode());
    if (m_progress)
        m_progress->before = m_progress->total / 2;
    const bool loaded =
        parseXmlFile(file.get(), load, nullptr, MaxXmlDepth, XmlBlockBytes, m_progress);
    const tinyxml2::XMLElement *loadedRoot = skeleton->RootElement();
    if (!loaded || !loadedRoot || std::string_view(loadedRoot->Name()) != FlowXml::Root ||
        !loadedRoot->FirstChildElement(FlowXml::Start)) {
        // Rewritten in place since it was checked, or stopped: what was read is not kept.
        m_doc.resetContent();
        if (!cancelled())
            m_dialogs.error(Msg::InvalidFlowFile);
        return false;
    }
    m_doc.m_image = std::move(skeleton);
    m_doc.setPath(path);
    tinyxml2::XMLElement *root = m_doc.m_image->RootElement();
    if (converting)
        root->FirstChildElement(FlowXml::Start)->SetAttribute("version", FlowXml::Version);
    reader.readVariables(root->FirstChildElement(FlowXml::Variables));
    reader.readSettings(root->FirstChildElement(FlowXml::Settings));
    reader.readFiles(root->FirstChildElement(FlowXml::Files));
    // One message for however many links are broken.
    if (!reader.resolveCrossLinks())
        m_dialogs.warn(Msg::InvalidCrossLink);
    m_doc.setModified(false);
    m_doc.notify([](DocumentObserver &o) { o.documentReset(); });

    if (lowerCase(path).find(FlowFiles::AsteriskFlowMarker) != std::string::npos) {
        m_dialogs.inform(Msg::AsteriskByOtherExtension);
        m_doc.setMode(DocumentMode::Asterisk);
    }
    return true;
}

bool FlowStorage::restore(const std::string &snapshot, DocumentMode mode,
                          const std::string &originalPath)
{
    if (!open(snapshot, mode))
        return false;
    m_doc.setPath(originalPath);
    m_doc.setModified(true);
    return true;
}

bool FlowStorage::insertScript(std::string_view name, int x, int y)
{
    const std::string path = scriptFilePath(name, m_installFolder);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        m_dialogs.error(Msg::fillIn(Msg::FileNotFound, {path}));
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
    FlowFileCheck check;
    if (!file || !parseXmlFile(file.get(), check) || !check.hasRoot() ||
        std::fseek(file.get(), 0, SEEK_SET) != 0) {
        m_dialogs.error(Msg::InvalidFlowFile);
        return false;
    }
    if (!check.hasStart())
        return true;
    const XmlImage skeleton = newXmlImage();
    FlowReader reader(m_doc);
    reader.setKeepNames(false);
    reader.setOffset({floorDiv(y - CellSize, CellSize), floorDiv(x - CellSize, CellSize)});
    FlowFileLoad load(reader, *skeleton, NoNode);
    load.setReadOrphans(false);
    parseXmlFile(file.get(), load);
    if (!reader.resolveCrossLinks())
        m_dialogs.warn(Msg::InvalidCrossLink);
    return true;
}

void FlowStorage::removeAutosave(std::string_view name) const
{
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(m_defaultSaveFolder) / name, ignored);
}

bool FlowStorage::save(const std::string &path, bool isAutosave)
{
    const DocumentMode mode = m_doc.mode();
    // An autosave that comes while a save or check of this flow is under way waits its turn.
    if (mode == DocumentMode::None || m_doc.isBusyAside())
        return false;
    if (!m_doc.validateFlow(true))
        return false;
    // The dialplan is written from the model: it takes the settled parents first. The flow
    // goes straight into the file as it is written, never held whole.
    CVocaraDoc::PreparedFlow prepared;
    m_doc.runAside(CVocaraDoc::AsideWork::Saving, [&] { prepared = m_doc.prepareFlow(false); });
    m_doc.keepSaved(prepared);
    const auto writeFlow = [this](const ByteSink &write) {
        return FlowWriter(m_doc).write(*m_doc.m_image, write);
    };

    std::string target = path;
    std::string error;
    bool written = false;
    if (mode == DocumentMode::Flow) {
        m_doc.runAside(CVocaraDoc::AsideWork::Saving,
                       [&] { written = writeFileAtomically(target, writeFlow, &error); });
        if (!written) {
            m_dialogs.error(Msg::fillIn(Msg::CantSaveFile, {target, error}));
            return false;
        }
    } else {
        target = contextFilePath(path);
        if (!m_exporter) {
            m_dialogs.error(Msg::fillIn(Msg::NoDialplanExporter, {target}));
            return false;
        }
        bool built = false;
        m_doc.runAside(CVocaraDoc::AsideWork::Saving,
                       [&] { written = writeContextFile(target, writeFlow, built, &error); });
        if (!built)
            return false;
        if (!written) {
            m_exporter->writeFailed(m_doc, target, error);
            return false;
        }
    }
    // Only now is the old file replaced: the document takes its new name and the recovery
    // copy can go.
    if (!isAutosave) {
        if (m_onSaved)
            m_doc.runAside(CVocaraDoc::AsideWork::Saving, [&] { m_onSaved(target); });
        m_doc.setPath(target);
        removeAutosave(mode == DocumentMode::Flow ? FlowFiles::FlowAutosave
                                                  : FlowFiles::ContextAutosave);
        m_doc.setModified(false);
    }
    if (mode == DocumentMode::Asterisk)
        m_exporter->afterSave(m_doc, target, isAutosave);
    return true;
}

bool FlowStorage::saveAs(const std::string &path)
{
    const DocumentMode wanted = modeForPath(path);
    const DocumentMode current = m_doc.mode();
    if (wanted == DocumentMode::None || wanted == current || current == DocumentMode::None)
        return save(path, false);
    if (m_doc.isBusyAside())
        return false;
    if (wanted == DocumentMode::Flow) {
        // Written before the mode changes, so the file keeps the dialplan's own properties.
        if (!m_doc.validateFlow(true))
            return false;
        CVocaraDoc::PreparedFlow prepared;
        std::string error;
        bool written = false;
        m_doc.runAside(CVocaraDoc::AsideWork::Saving, [&] {
            prepared = m_doc.prepareFlow();
            written = writeFileAtomically(path, prepared.text, &error);
        });
        if (!written) {
            m_dialogs.error(Msg::fillIn(Msg::CantSaveFile, {path, error}));
            return false;
        }
        if (m_onSaved)
            m_doc.runAside(CVocaraDoc::AsideWork::Saving, [&] { m_onSaved(path); });
        m_doc.keepSaved(prepared);
        m_doc.setMode(DocumentMode::Flow);
        m_doc.setPath(path);
        removeAutosave(FlowFiles::FlowAutosave);
        m_doc.setModified(false);
        return true;
    }
    // The asterisk layout holds every property of the flow layout: going back loses nothing.
    const VariableList variables = m_doc.variables();
    const bool wasModified = m_doc.isModified();
    m_doc.setMode(DocumentMode::Asterisk);
    VariableList converted = variables;
    for (const auto &variable : BuiltInVariable::All) {
        if (variable.asteriskOnly && converted.indexOfIgnoringCase(variable.name) < 0)
            converted.addOrUpdate(variable.name, variable.defaultValue, variable.description);
    }
    m_doc.setVariables(std::move(converted));
    if (save(path, false))
        return true;
    m_doc.setMode(current);
    m_doc.setVariables(variables);
    m_doc.setModified(wasModified);
    return false;
}

bool FlowStorage::saveExitCopy()
{
    const DocumentMode mode = m_doc.mode();
    if (mode == DocumentMode::None)
        return false;
    m_doc.validateFlow(false);
    const TextProducer flow = [this](const ByteSink &write) {
        return m_doc.writePreparedFlow(write);
    };
    const std::filesystem::path target =
        std::filesystem::path(m_defaultSaveFolder) / std::string(mode == DocumentMode::Flow
                                                                     ? FlowFiles::FlowAutosave
                                                                     : FlowFiles::ContextAutosave);
    bool written = false;
    m_doc.runAside(CVocaraDoc::AsideWork::Saving, [&] {
        bool built = false;
        written = mode == DocumentMode::Flow
                      ? writeFileAtomically(target, flow)
                      : writeContextFile(target.string(), flow, built, nullptr);
    });
    return written;
}

bool FlowStorage::writeContextFile(const std::string &target, const TextProducer &flow, bool &built,
                                   std::string *error)
{
    TextProducer head;
    built = m_exporter && m_exporter->buildContextHead(m_doc, target, head);
    return built && writeFileAtomically(
                        target,
                        [&](const ByteSink &write) {
                            if (!head(write))
                                return false;
                            head = nullptr; // what it held is no longer needed
                            return m_exporter->writeCarriedFlow(m_doc, flow, write);
                        },
                        error);
}

// What a user does with the document's file is the storage's work.

bool CVocaraDoc::newDocument()
{
    return m_storage->newDocument();
}

bool CVocaraDoc::open(const std::string &path)
{
    return m_storage->open(path, modeForPath(path));
}

bool CVocaraDoc::open(const std::string &path, DocumentMode layout)
{
    return m_storage->open(path, layout);
}

bool CVocaraDoc::restore(const std::string &snapshot, DocumentMode mode,
                         const std::string &originalPath)
{
    return m_storage->restore(snapshot, mode, originalPath);
}

bool CVocaraDoc::save(const std::string &path, bool isAutosave)
{
    return m_storage->save(path, isAutosave);
}

bool CVocaraDoc::saveAs(const std::string &path)
{
    return m_storage->saveAs(path);
}

bool CVocaraDoc::saveExitCopy()
{
    return m_storage->saveExitCopy();
}

bool CVocaraDoc::insertScript(std::string_view name, int x, int y)
{
    return m_storage->insertScript(name, x, y);
}

void CVocaraDoc::setPath(const std::string &path)
{
    m_path = path;
    m_title = path.empty() ? std::string() : titleForPath(path);
}

std::string CVocaraDoc::flowText() const
{
    return FlowWriter(*this).text(*m_image);
}

CVocaraDoc::PreparedFlow CVocaraDoc::prepareFlow(bool withText) const
{
    PreparedFlow flow;
    flow.primaryParents = FlowWriter::settledPrimaryParents(*this);
    const FlowWriter writer(*this, flow.primaryParents);
    // The skeleton is prepared in a copy: the document's own stays as its file left it.
    flow.skeleton = newXmlImage();
    m_image->DeepCopy(flow.skeleton.get());
    writer.prepare(*flow.skeleton, m_errorLines.empty());
    if (withText)
        flow.text = writer.text(*flow.skeleton);
    return flow;
}

bool CVocaraDoc::writePreparedFlow(const ByteSink &write) const
{
    const PreparedFlow flow = prepareFlow(false);
    return FlowWriter(*this, flow.primaryParents).write(*flow.skeleton, write);
}

void CVocaraDoc::runAside(AsideWork what, const std::function<void()> &job) const
{
    if (!m_aside || m_asideBusy) {
        job();
        return;
    }
    // Nothing the work reads may be worked out on two threads at once: the grid order is
    // settled here first.
    if (!m_gridOrderKnown)
        sortGridOrder();
    m_asideBusy = true;
    struct Done
    {
        bool &busy;
        ~Done() { busy = false; }
    } done{m_asideBusy};
    m_aside(what, job);
}

void CVocaraDoc::keepSaved(PreparedFlow &flow)
{
    for (const auto &[id, primary] : flow.primaryParents)
        setPrimaryParent(id, primary);
    m_image = std::move(flow.skeleton);
}

} // namespace vocara
