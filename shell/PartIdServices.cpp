/*
 * Connects part identification to the program's dialogs and to stencil generation. One service
 * object answers the requests of the identification window, and one callback generates the paste
 * at the end of a run. A dialog request gives false when no dialogs are installed or the user
 * cancels, and results are taken over only after a confirmed dialog.
 */
#include "shell/PartIdServices.h"

#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/PartIdentification.h"
#include "commands/edit/TickList.h"
#include "layers/LayerTable.h"
#include "shell/FootPrintLibraryCommands.h"
#include "shell/WindowDialogs.h"
#include "stencil/generation/StencilGeneration.h"
#include "stencil/generation/StencilGenerationDialog.h"

namespace {

class CProgramPartIdWindowServices final : public IPartIdWindowServices {
public:
    bool ChoosePasteOptions(CLayerTable& design, bool topHasLayer, bool bottomHasLayer,
                            tagPASTEGENERATION& options) override
    {
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs)
            return false;
        CStencilGenerationDlg dialog(design, topHasLayer, bottomHasLayer);
        if (!dialogs->ShowStencilGeneration(dialog))
            return false;
        dialog.GetOptions(options);
        return true;
    }
    bool LoadFootprintLibrary(CLayerTable& design) override { return OpenFootPrintLibrary(design, true); }
    bool SelectFootprints(CLayerTable& design) override
    {
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs)
            return false;
        CFootPrintLibrary& library = GetFootPrintLibrary(design);
        // The dialog works on these rows, and they reach the library only through
        // ApplyFootPrintChoices, so a cancel applies nothing.
        std::vector<tagFOOTPRINTCHOICE> rows = FootPrintChoices(library);
        CSelectFootPrintsModel model(rows);
        if (!dialogs->ShowSelectFootPrints(model))
            return false;
        // A row whose footprint is gone costs only a warning: the call still counts as done.
        if (!ApplyFootPrintChoices(library, rows))
            AddLogLine("Select Footprints: a footprint of the list is no longer in the library; the others were set.",
                       LOG_WARNING);
        return true;
    }
};

}  // namespace

void InstallPartIdServices()
{
    // Static because its address is handed over and used after this function returns.
    static CProgramPartIdWindowServices services;
    InstallPartIdWindowServices(&services);
    InstallPartIdPasteGeneration([](CLayerTable& design, const tagPASTEGENERATION& options) {
        // An empty text tells the run that no paste was generated.
        if (!GenerateStencils(design, options))
            return std::string();
        std::string text, detail;
        GetStencilGenerationSummary(text, detail);
        return text + detail;
    });
}
