#pragma once

#include "document/node_kind.h"

namespace vocara {

// What a left click on the canvas does: select and drag (the pointer), place a node of a
// kind, or place the chosen sample.
struct CanvasTool
{
    enum class Type { Pointer, Node, Sample };
    Type type = Type::Pointer;
    NodeKind kind = 0; // the node tool's kind

    static CanvasTool pointer() { return {}; }
    static CanvasTool node(NodeKind kind) { return {Type::Node, kind}; }
    static CanvasTool sample() { return {Type::Sample, 0}; }
    bool isPointer() const { return type == Type::Pointer; }
    bool operator==(const CanvasTool &) const = default;
};

} // namespace vocara
