#pragma once

#include "document/canvas_geometry.h"
#include "document/node_data.h"

#include <string>

namespace vocara {

class CVocaraDoc;

namespace Canvas {

// Whether the node still has the name it was given when placed: its element name, " No" and
// a number (and " S " and a number when that was taken).
bool hasPlacedName(const NodeData &node);

// What the canvas writes under a node: its name; for a menu's key branch its key, followed by
// the name when the user gave it one.
std::string nodeLabel(const NodeData &node);

// Where that text goes: the band between the node's box and the next row's, as wide as the
// cell, or three cells wide when the cells either side of it are empty.
Rect labelBand(const CVocaraDoc &doc, Cell cell);

} // namespace Canvas
} // namespace vocara
