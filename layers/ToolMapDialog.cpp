#include "layers/ToolMapDialog.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IToolMapDialog, CNullToolMapDialog> port;

}  // namespace

IToolMapDialog::~IToolMapDialog() = default;

IToolMapDialog& ToolMapDialog() { return port.Get(); }

void SetToolMapDialog(IToolMapDialog* dialog) { port.Install(dialog); }
