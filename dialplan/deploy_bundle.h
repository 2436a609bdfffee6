#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vocara {

class CVocaraDoc;

// What a deploy bundle holds: the dialplan for today's Asterisk, every prompt the dialplan
// plays as a wave Asterisk plays (16-bit PCM, 8 kHz, mono) at the path the dialplan names, and
// a note saying where each goes:
//
//   NAME.conf          the dialplan, its contexts named after NAME
//   sounds/PATH.wav    prompts named without a folder: into Asterisk's sound folder
//   files/PATH.wav     prompts named by a full path: under /
//   INSTALL.txt
struct DeployReport
{
    bool written = false;
    std::string error; // why nothing was written
    // Prompts the flow names that were not found beside it (or could not be converted):
    // the bundle goes without them.
    std::vector<std::string> missing;
};

// Writes the bundle of `doc` (opened with the dialplan's layout, from a file: prompts are
// found beside it) into `folder`, which exists and is empty: the flow as a modern dialplan
// named `name`.conf. The document itself is not saved, nor changed: the dialplan is written
// from the model, so its nodes with several parents must have settled theirs
// (`FlowWriter::settlePrimaryParents`). Reads only: may run on another thread.
DeployReport writeDeployBundle(const CVocaraDoc &doc, const std::filesystem::path &folder,
                               const std::string &name);

} // namespace vocara
