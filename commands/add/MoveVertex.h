// Move Vertex: the end of a draw (with the end of the first other draw of its layer that meets it
// there) or a corner of a polygon item's outline moved to a new place, one undo step "Move Vertex".
// A corner next to an arc is not moved.
#pragma once

#include <vector>

#include "core/TPt.h"

class CDbItem;

constexpr int kCmdEditVertexMove = 1646;

struct tagVERTEXPICK {
    CDbItem* item = nullptr;
    bool atEnd = false;  // a draw: its end moves, else its start
    CDbItem* second = nullptr;  // the draw taken along
    bool secondAtEnd = false;
    int corner = -1;  // a polygon: the index of the moving corner in its outline
    TPt<int> vertex{0, 0};
    std::vector<TPt<int>> anchors;  // the fixed neighbours the rubber lines run from
    bool arcEnd = false;  // refused: the corner is an arc's end
};

// The draw's end nearer the pick (truncated distances; a tie takes the start).
bool PickDrawVertex(CDbItem& draw, const TPt<int>& pick, tagVERTEXPICK& out);
// The plain corner of the outline nearest the pick (the first minimum); false with arcEnd set
// when a neighbour is an arc centre (the command then says "Can't move arc end.").
bool PickPolygonVertex(CDbItem& polygon, const TPt<int>& pick, tagVERTEXPICK& out);
// The picked vertex moved to the point; the closing corner of a closed outline goes with its first.
bool MoveVertexTo(const tagVERTEXPICK& pick, const TPt<int>& to);
