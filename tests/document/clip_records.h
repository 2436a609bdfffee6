#pragma once

#include "document/clip_block.h"

#include <string>
#include <vector>

namespace vocara::test {

// The catalogue the clipboard tests copy with.
inline const KindCatalogue &clipCatalogue()
{
    return KindCatalogue::forMode(CatalogueMode::Asterisk);
}

// A copied node as a copy records it.
inline ClipRecord clipRecord(NodeKind kind, Cell cell, std::string name = "n",
                             std::vector<std::string> values = {})
{
    ClipRecord r;
    r.kind = kind;
    r.imageClass = isBranchKind(kind) ? BranchImageClass : ActionImageClass;
    r.cell = cell;
    r.name = std::move(name);
    r.values = std::move(values);
    return r;
}

} // namespace vocara::test
