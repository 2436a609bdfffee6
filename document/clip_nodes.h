#pragma once

#include "document/clip_block.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vocara {

// The richer clipboard format, offered beside the block: every copied node with its name, its
// values in full and its links to the other copied nodes, as XML, with no limit of fifteen.
//
//   <VocaraNodes version="1">
//     <Node kind="11" image="168" branches="2" parents="1" row="2" column="3" name="Check">
//       <Value text="$a$"/> ...
//       <Link to="4"/>
//     </Node>
//   </VocaraNodes>
//
// Records are in the copy list's order: each node's branch children right before it.
namespace ClipNodes {

inline constexpr std::string_view MimeFormat = "application/x-vocara-nodes+xml";
// What another process may hand over: more is not read.
inline constexpr std::size_t MaxBytes = 32u * 1024 * 1024;
inline constexpr std::size_t MaxRecords = 200'000;

// The XML of the copied nodes. A record carries as many values as its kind has properties
// (the password's clear slot stays in this program).
std::string encode(const std::vector<ClipRecord> &records, const KindCatalogue &catalogue);

// The records of XML from any process, never trusted: nothing unless it is whole, at most
// MaxBytes and MaxRecords, each kind one a user can place, each value count within its kind's
// properties, each node with built-in branches preceded by as many branch nodes, and each link
// to another record. Rows and columns are clamped to the grid.
std::optional<std::vector<ClipRecord>> decode(std::string_view text,
                                              const KindCatalogue &catalogue);

} // namespace ClipNodes

} // namespace vocara
