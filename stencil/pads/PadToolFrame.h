// The one undo frame of a pad tool's run, closed with its caption on every way out (an exception
// too), so that a run is always one undo step.
#pragma once

#include "model/UndoRecorder.h"

class CPadToolFrame {
public:
    explicit CPadToolFrame(const char* caption) : m_caption(caption) { UndoRecorder().BeginUndoFrame(); }
    ~CPadToolFrame() { UndoRecorder().EndUndoFrame(m_caption); }
    CPadToolFrame(const CPadToolFrame&) = delete;
    CPadToolFrame& operator=(const CPadToolFrame&) = delete;

private:
    const char* m_caption;
};
