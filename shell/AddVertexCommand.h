// Edit > Polyline / Vertex > Add Vertex (1370): pick a straight segment of a draw or of a
// polyline's or polygon's outline, then give the new vertex; the two halves follow the cursor.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

constexpr int kCmdAddVertex = 1370;

// The select filter for draws and polygons, then StartAddVertex.
bool ShowAddVertexFilter();
int StartAddVertex(std::intptr_t restart);
int AddVertexViewInput(const tagVIEWEVENT& event);
void EndAddVertex(std::intptr_t argument);

void RegisterAddVertexCommand();
