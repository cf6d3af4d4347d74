/*
 * Associates a design's parts, either on the menu command or at the end of an import, and reports
 * the outcome. The command path runs the association first, refreshes the navigator and view only
 * when something was associated, then reports and, while recording, writes the macro line. The
 * import path settles which reader the data came from and hands that to the build, marking the
 * design modified only when the build says so.
 */
#include "shell/PartAssociationCommand.h"

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/ImportedPartsBuild.h"
#include "assembly/parts/PartAssociation.h"
#include "io/native/DesignContext.h"
#include "io/native/NativeFormat.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "macro/MacroRecorder.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kKeywordAssociateParts = 0x1082;

}  // namespace

void ReportAssociateParts(const std::string& text)
{
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(64, "Associate Parts", text);
    AddLogLine("Associate Parts: " + text, LOG_INFORMATION);
}

void AssociatePartsCommand(CLayerTable& design)
{
    AssociationCounts counts;
    const std::string text = AssociateParts(design, &counts);
    // A run that associates nothing skips the refresh and leaves the modified flag alone, but its
    // text is still reported below.
    if (counts.associated > 0) {
        SetPrompt(nullptr, "Updating navigator...");
        ReloadNavigator();
        AutoRedraw();
        SetDocumentModified(true);
        SetPrompt(nullptr, nullptr);
    }
    ReportAssociateParts(text);
    // The keyword hands its three counts to variables of these names.
    if (IsMacroRecordingActive())
        RecordMacroTextLine(kKeywordAssociateParts, "\t$Associated, $Unassociated, $Additional");
}

void AssociatePartsAfterImport(CLayerTable& design, bool cadJob, int readerSource)
{
    const CDesignFileContext& context = DocumentDesignContext(design);
    // A job from a CAD reader always passes. Any other design needs an import mark or one of these
    // three source formats, so opening an ordinary design stops here.
    if (!cadJob && !context.IsImported() && context.sourceFormat != kSourceGenCad && context.sourceFormat != kSourcePadsAscii &&
        context.sourceFormat != kSourceIpc2581)
        return;
    // A CAD job's reader fills the design through a context of its own: its source is the reader's.
    const int source = context.sourceFormat != kSourceNone ? context.sourceFormat : readerSource;
    // Both ODB codes give one job kind. A source not listed gives Other, so the build still runs
    // for it.
    const ImportedJob job = source == kSourceGenCad       ? ImportedJob::GenCad
                            : source == kSourcePadsAscii  ? ImportedJob::PadsAscii
                            : source == kSourceIpc2581    ? ImportedJob::Ipc2581
                            : source == kSourceOdb || source == kSourceOdbX ? ImportedJob::Odb
                                                                            : ImportedJob::Other;
    if (BuildImportedParts(design, job))
        SetDocumentModified(true);
}

void RegisterPartAssociationCommands()
{
    RegisterCommandOperation(kCmdAssociateParts, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        SetCurrentCommand(kCmdAssociateParts);
        AssociatePartsCommand(*design);
    });
}
