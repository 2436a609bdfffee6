// A new flow: its mode, its variables, the default flow of a run, and what a reset forgets.
#include "document/flow_format.h"
#include "document/flow_storage.h"
#include "document/recording_dialogs.h"
#include "document/run_lock.h"
#include "document/vocara_doc.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vocara;

TEST(NewDocument, ModesAndBuiltInVariablesThroughARun)
{
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    auto names = [&] {
        std::vector<std::string> result;
        for (const Variable &v : doc.variables().items())
            result.push_back(v.name);
        return result;
    };

    // Before any document: neither mode, the flow catalogue, no asterisk-only variables.
    EXPECT_EQ(doc.mode(), DocumentMode::None);
    EXPECT_EQ(doc.catalogue().mode(), CatalogueMode::Flow);
    EXPECT_EQ(names(), (std::vector<std::string>{"lang", "strDate", "strTime", "nCallerId"}));
    EXPECT_EQ(doc.variables().at(0).defaultValue, "Arabic");
    EXPECT_EQ(doc.variables().at(1).description,
              "Include The Date will be Generated in the IVR Player System");

    // The document of start-up is a new one like every other: it can be saved.
    for (int run = 0; run < 2; ++run) {
        doc.createNode({1, 1}, Kind::Wait);
        ASSERT_TRUE(doc.newDocument());
        EXPECT_EQ(doc.mode(), DocumentMode::Asterisk);
        EXPECT_EQ(doc.catalogue().mode(), CatalogueMode::Asterisk);
        EXPECT_EQ(doc.nodeCount(), 1u);
        EXPECT_FALSE(doc.isModified());
        EXPECT_EQ(names(), (std::vector<std::string>{"lang", "strDate", "strTime", "nCallerId",
                                                     "RecordPath", "TTSPath"}));
        EXPECT_EQ(doc.variables().at(4).defaultValue, "/home/RecordedFiles/");
        EXPECT_EQ(doc.variables().at(5).description, "the path of the TTS Files");
    }
    EXPECT_TRUE(dialogs.texts().empty());
}

TEST(NewDocument, DefaultFlowIsOpenedOncePerRun)
{
    test::TempFolder temp;
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    doc.storage().setUserFolder(temp.path());
    const std::string flow = (temp / "default.qfl").string();
    doc.storage().setDefaultTreePath(flow);

    // A default flow that cannot be opened still leaves the user a new flow, and is tried
    // again next time.
    doc.newDocument();
    EXPECT_TRUE(doc.isAsteriskMode());
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Invalid QEN IVR File"});

    test::writeText(flow, std::string(FlowXml::DefaultText));
    doc.newDocument();
    EXPECT_TRUE(doc.isFlowMode());
    EXPECT_EQ(doc.path(), flow);

    doc.newDocument();
    EXPECT_TRUE(doc.isAsteriskMode());
    EXPECT_TRUE(doc.path().empty());
    EXPECT_EQ(dialogs.texts().size(), 1u);
}

TEST(NewDocument, RefusedWhileTheSimulatorRuns)
{
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    doc.newDocument();
    const NodeId kept = doc.createNode({1, 1}, Kind::Wait);
    RunLock running;
    doc.storage().setRunLock(&running);
    running.hold(true);
    EXPECT_FALSE(doc.newDocument());
    EXPECT_TRUE(doc.exists(kept));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Please Close The Simulation Window"});
    running.hold(false);
    EXPECT_TRUE(doc.newDocument());
    EXPECT_FALSE(doc.exists(kept));
}

TEST(NewDocument, ResetForgetsSettingsFilesAndUndo)
{
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    doc.newDocument();
    DialplanSettings settings;
    settings.ServerIP = "127.0.0.1";
    settings.CheckServerSave = true;
    doc.setDialplanSettings(settings);
    doc.setAttachedFiles({"a.wav"});
    doc.removeNode(doc.createNode({1, 1}, Kind::Wait), RemoveMode::KeepForUndo);
    doc.newDocument();
    EXPECT_EQ(doc.dialplanSettings(), DialplanSettings{});
    EXPECT_TRUE(doc.attachedFiles().empty());
    EXPECT_TRUE(doc.undoList().empty());
    EXPECT_EQ(doc.canvasExtent().width, InitialCanvasExtent.width);
}
