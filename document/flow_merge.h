#pragma once

#include "document/node_data.h"

#include <string>
#include <string_view>
#include <vector>

namespace vocara {

class CVocaraDoc;

// A change both sides made differently; the merged flow keeps ours.
struct MergeConflict
{
    std::string text;     // one line: what, ours, theirs
    NodeId node = NoNode; // the node in the merged flow it is about, if any
};

struct MergeReport
{
    std::vector<MergeConflict> conflicts;
    size_t applied = 0; // changes of theirs made in ours
};

// Makes in `ours` what `theirs` changed since `base`, nodes matched as the comparison matches
// them: changes to different nodes, or to different properties of a node, combine. Two changes
// of one property, a node removed on one side and changed on the other, a node placed on a cell
// the other side filled, two renamings or moves of one node, are conflicts: ours stays.
MergeReport mergeFlows(const CVocaraDoc &base, CVocaraDoc &ours, const CVocaraDoc &theirs);

// How the comment that lists a merge's conflicts in the merged file begins, and its text.
inline constexpr std::string_view MergeNoteMarker = " vocara merge conflicts, ours kept:";
std::string mergeNote(const std::vector<MergeConflict> &conflicts);

} // namespace vocara
