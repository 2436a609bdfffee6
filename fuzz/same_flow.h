#pragma once

#include "document/flow_diff.h"
#include "document/flow_storage.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"
#include "fuzz/fuzz_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

// Ends the run, saying what differs, unless two flows are alike: what a save or an export
// wrote opened again as the flow it was written from.
inline void abortUnlessAlike(const vocara::CVocaraDoc &written, const vocara::CVocaraDoc &read)
{
    const std::vector<vocara::FlowChange> changes = vocara::compareFlows(written, read);
    if (changes.empty())
        return;
    for (const vocara::FlowChange &change : changes)
        std::fprintf(stderr, "%s\n", vocara::describeChange(change).c_str());
    std::abort();
}

// A document that answers every question with Yes and keeps its files in the run's folder.
struct FuzzDocument
{
    vocara::RecordingDialogs dialogs{vocara::Answer::Yes};
    vocara::CVocaraDoc doc{dialogs};
    FuzzDocument()
    {
        doc.storage().setUserFolder(fuzzFolder());
        doc.storage().setDefaultSaveFolder(fuzzFolder().string());
    }
};

// Saves the flow to `saved` and ends the run unless that file opens again as the same flow.
inline void abortUnlessSaveOpensAlike(vocara::CVocaraDoc &doc, const std::filesystem::path &saved)
{
    if (!doc.save(saved.string()))
        return;
    FuzzDocument again;
    if (!again.doc.open(saved.string()))
        std::abort(); // a flow this program saved does not open
    abortUnlessAlike(doc, again.doc);
}
