// An undo recorder that keeps what a command recorded: the labels of the outermost frames it
// closed, the item records counted, the action records with their kinds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/UndoRecorder.h"

namespace pxtest {

struct CUndoFrameRecorder final : IUndoRecorder {
    void BeginUndoFrame() override { ++depth; }
    void EndUndoFrame(const char* label) override
    {
        if (--depth == 0)
            labels.emplace_back(label ? label : "");
    }
    void AddUndoRecord(int, CLayer*, CItemSlot*, std::unique_ptr<tagITEMCOPYRECORD>) override { ++records; }
    void AddActionUndoRecord(int kind, std::unique_ptr<IUndoAction> action) override
    {
        kinds.push_back(kind);
        actions.push_back(std::move(action));
    }
    void ResetUndo() override {}
    bool SetUndoRecording(bool) override { return true; }

    int depth = 0;
    int records = 0;
    std::vector<std::string> labels;
    std::vector<int> kinds;
    std::vector<std::unique_ptr<IUndoAction>> actions;
};

}  // namespace pxtest
