#include "designer/document_adapter.h"
#include "designer/work_aside.h"
#include "document/recording_dialogs.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace vocara;

namespace {

// Answers Yes on the window's thread, and can press the open's Cancel while it asks.
class AnsweringDialogs : public RecordingDialogs
{
public:
    bool cancel = false;
    bool askedOnThisThread = false;
    Answer ask(std::string_view question, Question buttons) override
    {
        askedOnThisThread = std::this_thread::get_id() == m_thread;
        RecordingDialogs::ask(question, buttons);
        if (cancel) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *progress = qobject_cast<QProgressDialog *>(widget))
                    progress->findChild<QPushButton *>()->click();
            }
        }
        return Answer::Yes;
    }

private:
    std::thread::id m_thread = std::this_thread::get_id();
};

} // namespace

TEST(OpenOffThread, AQuestionIsAskedOnTheWindowsThreadAndCancelKeepsTheFlow)
{
    // A flow of an older version: the open asks between reading it and loading it.
    test::TempFolder temp;
    std::string text = R"(<QenIvr><Start version="1" X="0" Y="0">)";
    for (int i = 0; i < 300; ++i)
        text += "<Wait name=\"W" + std::to_string(i) + "\" X=\"" + std::to_string(i + 1) +
                "\" Y=\"0\" time=\"1\">";
    for (int i = 0; i < 300; ++i)
        text += "</Wait>";
    text += "</Start></QenIvr>";
    test::writeText(temp / "old.qfl", text);

    AnsweringDialogs dialogs;
    DocumentAdapter adapter(dialogs);
    adapter.newDocument();
    const NodeId kept = adapter.placeNode({2, 2}, Kind::Hang);
    ASSERT_NE(kept, NoNode);
    const std::string before = adapter.doc().flowText();

    dialogs.cancel = true;
    EXPECT_FALSE(adapter.open(QString::fromStdString((temp / "old.qfl").string())));
    EXPECT_TRUE(dialogs.askedOnThisThread);
    EXPECT_EQ(dialogs.texts().size(), 1u); // the question, and nothing about a failure
    EXPECT_EQ(adapter.doc().flowText(), before);
    EXPECT_TRUE(adapter.doc().exists(kept));

    dialogs.cancel = false;
    ASSERT_TRUE(adapter.open(QString::fromStdString((temp / "old.qfl").string())));
    EXPECT_EQ(adapter.doc().nodeCount(), 301u);
    EXPECT_EQ(adapter.doc().path(), (temp / "old.qfl").string());
    EXPECT_FALSE(adapter.doc().isModified());
    EXPECT_EQ(adapter.undoStack()->count(), 0);
    // The document that took the flow goes on working as its own.
    EXPECT_NE(adapter.placeNode({20, 20}, Kind::Hang), NoNode);
    EXPECT_EQ(adapter.doc().nodeCount(), 302u);
}

TEST(OpenOffThread, WorkAsideRunsOnAWorkerWhileTheWindowHandlesItsEvents)
{
    // The job waits for a timer of the window's thread: it only ends if that thread goes on
    // handling events while the job runs on a thread of its own.
    std::atomic<bool> ticked = false;
    std::thread::id ranOn;
    QTimer tick;
    tick.setSingleShot(true);
    QObject::connect(&tick, &QTimer::timeout, [&] { ticked = true; });
    tick.start(0);
    runWithProgress(
        "Saving...",
        [&] {
            ranOn = std::this_thread::get_id();
            while (!ticked)
                std::this_thread::yield();
        },
        nullptr);
    EXPECT_TRUE(ticked);
    EXPECT_NE(ranOn, std::this_thread::get_id());

    // A save asked for while one is under way (an autosave's timer) waits its turn.
    test::TempFolder temp;
    RecordingDialogs dialogs(Answer::Yes);
    DocumentAdapter adapter(dialogs);
    adapter.newDocument();
    CVocaraDoc &doc = adapter.mutableDoc();
    doc.setMode(DocumentMode::Flow);
    bool nested = true;
    doc.setAsideRunner([&](CVocaraDoc::AsideWork, const std::function<void()> &job) {
        nested = doc.save((temp / "nested.qfl").string());
        job();
    });
    EXPECT_TRUE(doc.save((temp / "flow.qfl").string()));
    EXPECT_FALSE(nested);
    EXPECT_TRUE(std::filesystem::exists(temp / "flow.qfl"));
    EXPECT_FALSE(std::filesystem::exists(temp / "nested.qfl"));
}
