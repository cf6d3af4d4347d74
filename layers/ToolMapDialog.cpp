#include "layers/ToolMapDialog.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IToolMapDialog, CNullToolMapDialog> toolMapPort;

}  // namespace

IToolMapDialog::~IToolMapDialog() = default;

IToolMapDialog& ToolMapDialog() { return toolMapPort.Get(); }

void SetToolMapDialog(IToolMapDialog* dialog) { toolMapPort.Install(dialog); }
