#include "layers/ToolMapDialog.h"

#include <atomic>

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
std::atomic<IToolMapDialog*>& Installed()
{
    static std::atomic<IToolMapDialog*> dialog{nullptr};
    return dialog;
}

}  // namespace

IToolMapDialog::~IToolMapDialog() = default;

IToolMapDialog& ToolMapDialog()
{
    if (IToolMapDialog* p = Installed().load(std::memory_order_acquire))
        return *p;
    // Never destroyed: items and layers may still ask while the process ends.
    static CNullToolMapDialog* const none = new CNullToolMapDialog;
    return *none;
}

void SetToolMapDialog(IToolMapDialog* dialog) { Installed().store(dialog, std::memory_order_release); }
