#pragma once
// Threads for the library's steps whose pieces are independent: the sectors of a merge and the
// polygons of a sizing. Pieces are always put together in their own order, so a result is the
// same with any number of threads.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "libs/polygon/ZandroApi.h"

// The most threads a step may use; 0 (the default) means one per core, 1 keeps every step on
// the calling thread.
ZANDRO_API void ZandroSetThreadLimit(int threads);
ZANDRO_API int ZandroThreadLimit();
// The threads a step started now would use: the limit (or the core count), 1 inside a step.
ZANDRO_API int ZandroThreadCount();

// Runs work(i) for every i below count on up to ZandroThreadCount() threads, the caller's
// among them, taking the pieces in rising order. When pieces fail, the failure of the lowest
// one is rethrown once every thread has stopped; pieces after it may not have run.
ZANDRO_API void ZandroParallelFor(std::size_t count, const std::function<void(std::size_t)>& work);

// The step threads that would join a ZandroParallelForSpare started now besides the caller's:
// inside a step, those with nothing left of their step to do and on no other piece's late work;
// outside, ZandroThreadCount() - 1.
ZANDRO_API int ZandroSpareThreads();

// ZandroParallelFor for work that comes late in a step piece, after the other pieces are all
// taken (the one large graph a step ends with): inside a step it runs on the step threads that
// have nothing left to do, the caller's among them, instead of on the caller's alone; pieces
// running at once may each do so, and a thread that comes free joins the earliest with room.
// Outside a step it is ZandroParallelFor. Steps started by the pieces run on one thread, as in
// any step.
ZANDRO_API void ZandroParallelForSpare(std::size_t count, const std::function<void(std::size_t)>& work);

// Deletes the objects on the step threads, run indices a step; the vector keeps the dangling
// pointers, for the caller to clear or drop.
template <class T>
void ZandroDeleteOnStepThreads(const std::vector<T*>& objs, std::size_t run)
{
    ZandroParallelFor((objs.size() + run - 1) / run, [&](std::size_t r) {
        for (std::size_t i = r * run; i < std::min(objs.size(), (r + 1) * run); ++i)
            delete objs[i];
    });
}

// What a thread carries through the library that a step's threads must carry the same way:
// the nesting of sector merges, whether the edge index is off, whether sector merges take
// the slower whole way, whether unions use tiles, whether offsets take the graph for every
// contour, whether the intersection step queues a cut edge's pieces at once, whether a union
// by pieces takes lone plain outlines through a graph, whether unions send rectangles
// through the graph, whether tiles' borders are merged in one graph, whether flattening
// merges a board's holes in one graph and whether the border blocks' graphs take every void.
struct ZandroThreadState {
    int sectorNesting = 0;
    int mixedNesting = 0;
    int noEdgeIndex = 0;
    int wholeSectorMerge = 0;
    int oneGraph = 0;
    int graphOffset = 0;
    int requeueCut = 0;
    int graphLone = 0;
    int rectsThroughGraph = 0;
    int oneBorderGraph = 0;
    int holesInOneGraph = 0;
    int blockVoidsInGraph = 0;
};
ZandroThreadState& ZandroThisThread();
