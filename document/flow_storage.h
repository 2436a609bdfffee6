#pragma once

#include "document/document_observer.h"
#include "platform/atomic_file.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vocara {

class CVocaraDoc;
class DialplanExporter;
class RunLock;
class UserDialogs;
struct XmlReadProgress;

// Reads and writes one document's files: the flow file, the dialplan that carries a flow,
// scripts inserted into it, the default flow of File New and the copy kept at exit. It knows
// the folders these live in and the exporter that writes dialplans, and says what went wrong
// through the dialogs; the document itself only holds the flow.
class FlowStorage
{
public:
    FlowStorage(CVocaraDoc &doc, UserDialogs &dialogs);

    // Where temporary flows go, where sample scripts are, where autosaves go.
    void setUserFolder(std::filesystem::path folder) { m_userFolder = std::move(folder); }
    const std::filesystem::path &userFolder() const { return m_userFolder; }
    void setInstallFolder(std::string folder) { m_installFolder = std::move(folder); }
    void setDefaultSaveFolder(std::string folder) { m_defaultSaveFolder = std::move(folder); }
    const std::string &defaultSaveFolderPath() const { return m_defaultSaveFolder; }
    void setExporter(DialplanExporter *exporter) { m_exporter = exporter; }
    // Told each file a save or Save As wrote (not autosaves or exit copies), perhaps on the
    // thread the save's work runs on.
    void setSavedHook(std::function<void(const std::string &written)> hook)
    {
        m_onSaved = std::move(hook);
    }
    // A path other than the one set before is opened by the next New.
    void setDefaultTreePath(std::string path)
    {
        if (path != m_defaultTreePath)
            m_defaultTreeOpened = false;
        m_defaultTreePath = std::move(path);
    }
    // Where an open reports how far it got, and is told to stop (a stopped open says nothing and
    // leaves the document as it was).
    void setReadProgress(XmlReadProgress *progress) { m_progress = progress; }
    // Takes the folders of another document's storage.
    void useFoldersOf(const FlowStorage &other)
    {
        m_userFolder = other.m_userFolder;
        m_installFolder = other.m_installFolder;
        m_defaultSaveFolder = other.m_defaultSaveFolder;
    }
    // While this lock is held the flow is not replaced (new, open, restore).
    void setRunLock(const RunLock *lock) { m_runLock = lock; }
    // The lock is held: says so and returns true.
    bool refuseWhileRunning() const;

    bool newDocument();
    bool open(const std::string &path, DocumentMode layout);
    bool restore(const std::string &snapshot, DocumentMode mode, const std::string &originalPath);
    bool save(const std::string &path, bool isAutosave);
    bool saveAs(const std::string &path);
    bool saveExitCopy();
    bool insertScript(std::string_view name, int x, int y);

private:
    // The file holding the flow's XML: the file itself, or a dialplan's flow extracted
    // into the user folder.
    bool flowSource(const std::string &path, std::filesystem::path &source);
    void removeAutosave(std::string_view name) const;
    // Writes the dialplan file at `target`: the exporter's dialplan, then `flow` behind it.
    // `built` says whether the exporter could build its part.
    bool writeContextFile(const std::string &target, const TextProducer &flow, bool &built,
                          std::string *error);

    CVocaraDoc &m_doc;
    UserDialogs &m_dialogs;
    const RunLock *m_runLock = nullptr;
    XmlReadProgress *m_progress = nullptr;
    bool m_defaultTreeOpened = false;
    std::string m_defaultTreePath;
    DialplanExporter *m_exporter = nullptr;
    std::filesystem::path m_userFolder;
    std::string m_installFolder;
    std::string m_defaultSaveFolder;
    std::function<void(const std::string &)> m_onSaved;
};

} // namespace vocara
