#pragma once

#include "document/flow_diff.h"
#include "document/vocara_doc.h"

#include <cstdio>
#include <cstdlib>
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
