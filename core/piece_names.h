#pragma once
// A plain name for each of the sixteen shapes, as a player would say it ("bar of three,
// across", "corner of five, top left"): what a screen reader tells of a tray piece. Bars say
// whether they lie across or stand down; corners say where on screen the cell joining their
// two arms sits.
#include <string>

namespace core {

// The name of shape 0..15; "piece" for an index outside the table.
const std::string& pieceName(int shape);

}  // namespace core
