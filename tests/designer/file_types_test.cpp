// What a user saves: the first window's flow, a flow file or a dialplan by the name chosen,
// and archives from the File menu.
#include "designer/commands/property_commands.h"
#include "designer/dialogs/designer_dialogs.h"
#include "document/archive_transfer.h"
#include "document/flow_format.h"
#include "document/flow_storage.h"
#include "platform/spawn.h"
#include "tests/designer/designer_fixture.h"

#include <QLabel>
#include <QStatusBar>

#include <cstdlib>

using namespace vocara;
using namespace vocara::test;

namespace {

class FileTypes : public DesignerFixture
{
protected:
    QString path(const std::string &name) const
    {
        return QString::fromStdString((temp / name).string());
    }
    // Answers every file question with the next of `answers`, noting what was asked.
    void answerFiles(QStringList answers)
    {
        frame->setFileChooser([this, answers](CMainFrame::FileChoice choice,
                                              const QString &suggested,
                                              const QString &filter) mutable {
            asked.push_back({choice, filter});
            suggestions.push_back(suggested);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    QString modeShown() const
    {
        return frame->statusBar()->findChild<QLabel *>(QStringLiteral("ModeLabel"))->text();
    }

    std::vector<std::pair<CMainFrame::FileChoice, QString>> asked;
    QStringList suggestions;
};

} // namespace

TEST_F(FileTypes, TheFirstWindowsFlowIsSavedWithCtrlS)
{
    makeFrame();
    EXPECT_TRUE(doc().isAsteriskMode());
    EXPECT_EQ(modeShown(), QStringLiteral("Asterisk dialplan (modern)"));
    frame->placeNode(CanvasTool::node(Kind::Hang), 1, 0);
    frame->linkNodes(doc().startNode(), doc().nodeAt({1, 0}));
    ASSERT_TRUE(doc().isModified());

    answerFiles({path("first")});
    QApplication::setActiveWindow(frame.get());
    view().setFocus();
    QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, CMainFrame::FileChoice::SaveAs);
    EXPECT_EQ(asked[0].second, QStringLiteral("Asterisk Files (*.conf);;QEN Files (*.qfl)"));
    EXPECT_TRUE(std::filesystem::exists(temp / "first.conf"));
    EXPECT_FALSE(doc().isModified());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("first.conf - Vocara"));

    // Yes in New's question saves first, here into the file the flow already has.
    adapter->undoStack()->push(
        new PropertyCommand(*adapter, doc().nodeAt({1, 0}), "Node Name", "Goodbye"));
    dialogs.queueAnswer(Answer::Yes);
    ASSERT_TRUE(frame->fileNew());
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Save changes to first.conf?"});
    EXPECT_EQ(doc().nodeCount(), 1u);
    ASSERT_TRUE(frame->fileOpen(path("first.conf")));
    EXPECT_EQ(doc().node(doc().nodeAt({1, 0}))->name, "Goodbye");
}

TEST_F(FileTypes, NewsQuestionSavesAnUntitledFlowThroughSaveAs)
{
    makeFrame();
    frame->placeNode(CanvasTool::node(Kind::Hang), 1, 0);
    frame->linkNodes(doc().startNode(), doc().nodeAt({1, 0}));
    answerFiles({path("kept.qfl")});
    dialogs.queueAnswer(Answer::Yes);
    ASSERT_TRUE(frame->fileNew());
    EXPECT_EQ(dialogs.texts().front(), "Save changes to Untitled?");
    // A flow file was asked for: the dialplan's flow is written with all it holds.
    ASSERT_TRUE(std::filesystem::exists(temp / "kept.qfl"));
    EXPECT_NE(readText(temp / "kept.qfl").find("<Hang"), std::string::npos);
}

TEST_F(FileTypes, SaveAsBetweenAFlowAndADialplanKeepsEveryProperty)
{
    makeFrame();
    openFlow(MenuFlow);
    EXPECT_EQ(modeShown(), QStringLiteral("Flow"));

    // The extension decides, whichever type the dialog showed first.
    answerFiles({path("menu.conf")});
    ASSERT_TRUE(frame->fileSaveAs());
    EXPECT_EQ(asked.back().second, QStringLiteral("QEN Files (*.qfl);;Asterisk Files (*.conf)"));
    EXPECT_FALSE(std::filesystem::exists(temp / "menu.conf.qfl"));
    EXPECT_TRUE(doc().isAsteriskMode());
    EXPECT_EQ(doc().path(), (temp / "menu.conf").string());
    EXPECT_EQ(modeShown(), QStringLiteral("Asterisk dialplan (classic)"));
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("The flow is now a dialplan"));
    EXPECT_GE(doc().variables().indexOfIgnoringCase("RecordPath"), 0);
    const std::string converted = readText(temp / "menu.conf");

    // The same file as the command line's export makes of the flow file.
    std::filesystem::remove(temp / "menu.conf");
    {
        RecordingDialogs quiet(Answer::Yes);
        CVocaraDoc reference(quiet);
        reference.storage().setUserFolder(temp.path());
        reference.storage().setExporter(&exporter);
        ASSERT_TRUE(reference.open((temp / "menu.qfl").string(), DocumentMode::Asterisk));
        ASSERT_TRUE(reference.save((temp / "menu.conf").string()));
    }
    // Byte for byte, but for the clock's lines.
    EXPECT_EQ(maskTimes(readText(temp / "menu.conf")), maskTimes(converted));

    // And back: the dialplan's flow as a flow file, which opens as the flow it was.
    answerFiles({path("again.qfl")});
    ASSERT_TRUE(frame->fileSaveAs());
    EXPECT_TRUE(doc().isFlowMode());
    EXPECT_EQ(modeShown(), QStringLiteral("Flow"));
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("The dialplan is now a flow"));
    ASSERT_TRUE(frame->fileOpen(path("again.qfl")));
    EXPECT_EQ(doc().nodeCount(), 6u);
    EXPECT_EQ(doc().node(doc().nodeAt({1, 0}))->name, "Welcome");
    EXPECT_EQ(doc().nodeValue(doc().nodeAt({1, 0}), "Tooltip"), "greets the caller");
}

TEST_F(FileTypes, ACancelledConversionLeavesTheFlowAsItWas)
{
    makeFrame();
    openFlow(MenuFlow);
    adapter->mutableDoc().setNodeName(doc().nodeAt({30, 0}), ""); // an error: the save asks
    const std::string before = flowText();
    dialogs.queueAnswer(Answer::No); // do not force the save
    answerFiles({path("menu.conf")});
    EXPECT_FALSE(frame->fileSaveAs());
    EXPECT_TRUE(doc().isFlowMode());
    EXPECT_EQ(doc().path(), (temp / "menu.qfl").string());
    EXPECT_FALSE(std::filesystem::exists(temp / "menu.conf"));
    EXPECT_EQ(flowText(), before);
    // The question said how many errors; they are listed for the user to mend.
    EXPECT_EQ(dialogs.texts().front().substr(0, 26), "1 Error(s) have been found");
    EXPECT_TRUE(frame->validationWindow().isVisible());
}

TEST_F(FileTypes, ArchivesGoOutAndComeBackFromTheFileMenu)
{
    makeFrame();
    openFlow(MenuFlow);
    // The prompt the flow names: a short 8 kHz wave of silence.
    std::string wave = "RIFF....WAVEfmt ";
    auto word = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wave += char((value >> (8 * i)) & 0xff);
    };
    word(16, 4), word(1, 2), word(1, 2), word(8000, 4), word(16000, 4), word(2, 2), word(16, 2);
    wave += "data";
    word(1600, 4);
    wave += std::string(1600, '\0');
    for (int i = 0; i < 4; ++i)
        wave[size_t(4 + i)] = char(((wave.size() - 8) >> (8 * i)) & 0xff);
    writeText(temp / "a.wav", wave);
    const std::filesystem::path imported = temp / "imported";
    std::filesystem::create_directory(imported);
    answerFiles({path("backup"), path("backup.zip"), QString::fromStdString(imported.string())});
    frame->action(FrameCommand::Export)->trigger();
    EXPECT_EQ(asked.back(),
              std::pair(CMainFrame::FileChoice::ExportArchive, QStringLiteral("Zip File (*.zip)")));
    // The archive is named after the flow, beside it.
    EXPECT_EQ(suggestions.back(),
              QString::fromStdString(
                  std::filesystem::path(doc().path()).replace_extension(".zip").string()));
    ASSERT_TRUE(std::filesystem::exists(temp / "backup.zip")) << dialogs.texts().size();

    frame->action(FrameCommand::Import)->trigger();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].first, CMainFrame::FileChoice::ImportArchive);
    EXPECT_EQ(asked[2], std::pair(CMainFrame::FileChoice::ImportFolder,
                                  QStringLiteral("Choose the folder to import QEN IVR Operation "
                                                 "into")));
    EXPECT_EQ(doc().path(), (imported / "autosave.qfl").string());
    EXPECT_EQ(doc().nodeCount(), 6u);
    EXPECT_TRUE(dialogs.texts().empty());

    // An orphan refuses the export before any name is asked; a broken archive says why.
    adapter->mutableDoc().createNode({9, 9}, Kind::Wait);
    asked.clear();
    frame->action(FrameCommand::Export)->trigger();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(dialogs.texts().back(), "Can't Export this File, Orphans exist");
    writeText(temp / "broken.zip", "not an archive");
    answerFiles({path("broken.zip"), QString::fromStdString(imported.string())});
    adapter->mutableDoc().setModified(false);
    frame->action(FrameCommand::Import)->trigger();
    const RecordingDialogs::Entry last = dialogs.entries().back();
    EXPECT_EQ(last.text, "Can't Open this file :: " + (imported / "autosave.conf").string());
    EXPECT_FALSE(last.detail.empty());
}

TEST_F(FileTypes, ADialplansExportIsADeployBundleThatImportsBack)
{
    makeFrame();
    const std::filesystem::path sample =
        std::filesystem::path(std::getenv("VOCARA_TEST_SOURCE_DIR")) /
        "assets/Samples/Flows/pin-menu.conf";
    // One of its prompts beside it, as the designer's user recorded it.
    std::filesystem::create_directories(temp / "Waves");
    ASSERT_TRUE(runAndWait({"sox", "-n", "-r", "22050", "-b", "16", "-c", "1",
                            (temp / "Waves/welcome.wav").string(), "synth", "0.2", "sine", "440"})
                    .succeeded());
    openFlow(readText(sample), "pin-menu.conf");
    ASSERT_TRUE(doc().isAsteriskMode());
    const size_t nodes = doc().nodeCount();
    const std::filesystem::path imported = temp / "imported";
    std::filesystem::create_directory(imported);
    answerFiles(
        {path("bundle.zip"), path("bundle.zip"), QString::fromStdString(imported.string())});
    frame->action(FrameCommand::Export)->trigger();
    ASSERT_TRUE(std::filesystem::exists(temp / "bundle.zip"));
    // The prompts it did not find are named; the flow is untouched.
    ASSERT_FALSE(dialogs.entries().empty());
    EXPECT_EQ(dialogs.entries().back().text,
              "The deploy bundle was written without these prompts, which were not found:");
    EXPECT_NE(dialogs.entries().back().detail.find("menu.wav"), std::string::npos);
    EXPECT_FALSE(doc().isModified());
    EXPECT_EQ(doc().path(), (temp / "pin-menu.conf").string());

    dialogs.clear();
    frame->action(FrameCommand::Import)->trigger();
    EXPECT_EQ(doc().path(), (imported / "pin-menu.conf").string());
    EXPECT_EQ(doc().nodeCount(), nodes);
    EXPECT_TRUE(std::filesystem::exists(imported / "sounds/Waves/welcome.wav"));
    EXPECT_NE(readText(imported / "INSTALL.txt").find("[pin-menu-setting]"), std::string::npos);
}
