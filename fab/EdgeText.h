// The coordinate text of conductor paths for netlist output: graph edges written as a chain of
// "X.. Y.." points, a jump to an unconnected start marked with "*", arcs by their midpoint or as
// points every 10 degrees. The numbers are formatted by the caller (the netlist writer's own
// formatter).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/TPt.h"

class CZandroEdge;
class CZandroNode;

using EdgeNumberFormat = std::function<std::string(int)>;

// Appends the edge walked from the start node (one of its two nodes). The last point written is
// kept in last (none before the first edge). With segmentArcs an arc is written as its points
// every 10 degrees, else as " A" and its midpoint.
void AppendEdgeText(const CZandroEdge& edge, std::string& text, const CZandroNode& start, std::optional<TPt<int>>& last,
                    bool segmentArcs, const EdgeNumberFormat& format);
// The arc's part of the text (between its start and its end).
void AppendArcText(const CZandroEdge& edge, std::string& text, const CZandroNode& start, std::optional<TPt<int>>& last,
                   bool segmentArcs, const EdgeNumberFormat& format);
