/*
 * Compares two layers by taking the exclusive-or of their polygons and turning each surviving
 * piece into one error. CompareLayers is the shell: it marks the program busy, opens the abort
 * check, runs Compare, turns exceptions into a negative answer and then undoes the busy and abort
 * state. Compare does the geometry through ComparedPolys, collects the errors in a list it owns
 * and hands that list to the analysis results at the end. A count of zero or more means the
 * compare ran, -1 a failure and -2 a user abort.
 */
#include "analysis/drc/LayerCompareCore.h"

#include <cstdio>
#include <memory>
#include <new>
#include <strings.h>

#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroPoly.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"

namespace {

using PolyListPtr = std::unique_ptr<CZandroPolyList>;

// The depth the exclusive-or of the two layers works at.
constexpr int kCompareXorDepth = 6;

// The window needs both the flag and a rectangle; with the flag alone the whole layer is taken.
// selectGroup has a say only in the whole-layer case.
PolyListPtr ComparedPolys(CLayer& layer, bool window, bool selectGroup, const TRct<int>* windowRect)
{
    PolyListMode mode;
    if (window && windowRect)
        return MakeWindowPolyList(layer, *windowRect, true, mode);
    mode.selectGroup = selectGroup ? 1 : 0;
    return MakePolyList(layer, mode, true, 0);
}

std::string CompareListName(bool designCompare, const std::string& designName, int first, int second)
{
    // The name is cut at 400 characters, so the fixed text and two full-length integers still fit
    // in 512. Layer numbers count from zero inside and from one in the text: 0 and 3 read "1 vs.
    // 4".
    char text[512];
    if (designCompare)
        std::snprintf(text, sizeof text, "Design Compare - %.400s: Layer %d vs. %d", designName.c_str(), first + 1,
                      second + 1);
    else
        std::snprintf(text, sizeof text, "Layer Compare: %d vs. %d", first + 1, second + 1);
    return text;
}

class CProgramLayerCompare : public ILayerCompare {
public:
    int CompareLayers(CLayer& first, CLayer& second, int tolerance, int& ignored, int maximumErrors, bool window,
                      bool selectGroup, const TRct<int>* windowRect, bool designCompare,
                      std::vector<CAnalysisErrorList*>* designLists, const std::string& designName) override
    {
        ignored = 0;
        SetBusy(true, false);
        BeginAbortCheck(true);
        // Stays -1 unless Compare returns or the user aborts, so the other handlers need not set
        // it.
        int answer = -1;
        try {
            answer = Compare(first, second, tolerance, ignored, maximumErrors, window, selectGroup, windowRect,
                             designCompare, designLists, designName);
        } catch (const CMallocException&) {
            ReportMemoryFailure();
        } catch (const std::bad_alloc&) {
            ReportMemoryFailure();
        } catch (const CZandroException& e) {
            ReportZandroException(e);
        } catch (const CCommandAbortException& e) {
            // A prefix match on ten characters, ignoring case. A user abort shows no message box,
            // but its reason is still logged.
            const bool userAbort = strncasecmp(e.GetReason(), "User Abort", 10) == 0;
            if (!userAbort)
                ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
            if (e.GetReason()[0])
                AddLogLine(e.GetReason(), e.GetLogType());
            answer = userAbort ? -2 : -1;
        } catch (...) {
            AddLogLine("Unknown exception failure during Compare Layers.", LOG_ERROR);
            ShowMessage(MsgOk | MsgIconError, "Error", "Unknown exception failure during Compare Layers.");
        }
        // The handlers above swallow the exception, so this clean-up also runs after a failed
        // compare, and macros get the same status as the caller.
        EndAbortCheck();
        SetBusy(false, false);
        MacroLibrary().SetStatus(answer);
        return answer;
    }

private:
    static void ReportMemoryFailure()
    {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    }

    static int Compare(CLayer& first, CLayer& second, int tolerance, int& ignored, int maximumErrors, bool window,
                       bool selectGroup, const TRct<int>* windowRect, bool designCompare,
                       std::vector<CAnalysisErrorList*>* designLists, const std::string& designName)
    {
        PolyListPtr a = ComparedPolys(first, window, selectGroup, windowRect);
        PolyListPtr b = ComparedPolys(second, window, selectGroup, windowRect);
        // A layer without polygons may come back as null or as an empty list; both count as empty.
        // The other layer is then the whole difference, and if both are empty the result is empty
        // too and the compare returns 0.
        const bool aEmpty = !a || a->IsEmpty();
        const bool bEmpty = !b || b->IsEmpty();
        PolyListPtr differences;
        if (aEmpty)
            differences = std::move(b);
        else if (bEmpty)
            differences = std::move(a);
        else
            differences.reset(a->XOR(b.get(), kCompareXorDepth));
        if (!differences || differences->IsEmpty())
            return 0;

        auto list = std::make_unique<CAnalysisErrorList>();
        list->name = StringId(CompareListName(designCompare, designName, first.GetNumber(), second.GetNumber()));
        list->startTime = CurrentTime();
        // Narrower than about the tolerance and 40 units: no difference.
        const int shrink = tolerance / 2 + 20;
        // Counts the errors appended, not the pieces popped, so slivers do not use up the maximum.
        int made = 0;
        while (made <= maximumErrors) {
            // Pop hands over the piece, so it is freed at the end of each turn, also when it is
            // skipped.
            std::unique_ptr<CZandroPoly> poly(differences->Pop());
            if (!poly)
                break;
            // A positive size shrinks the piece from each side. With tolerance 100, shrink is 70,
            // so a strip 130 wide vanishes and one 200 wide leaves something behind.
            std::unique_ptr<CZandroPolyList> left(poly->Size(shrink));
            if (!left || left->IsEmpty())
                continue;
            // The box comes from the piece before shrinking, so the error marks the full extent of
            // the difference.
            const CZandroRect box = poly->BBox();
            auto* error = new CMiscLyrCompare();
            error->SetExtents(TRct<int>(box.MinX(), box.MinY(), box.MaxX(), box.MaxY()));
            error->layer1.index = first.GetNumber();
            error->layer1.id = static_cast<int32_t>(first.ID);
            error->layer2.index = second.GetNumber();
            error->layer2.id = static_cast<int32_t>(second.ID);
            error->designCompare = designCompare;
            error->tolerance = tolerance;
            list->Append(error);
            ++made;
        }
        if (made == 0)
            return 0;
        // The caller's vector gets a borrowed pointer; ownership goes to the analysis results
        // further down.
        if (designCompare && designLists)
            designLists->push_back(list.get());
        list->stopTime = CurrentTime();
        CAnalysisResults& results = AnalysisResults();
        // Must run before the list is released, since it works on the list itself. With 7 errors
        // made and 3 ignored, the function returns 4.
        ignored = RemoveIgnoredMatches(results, *list);
        // Kept even when every error was ignored: the list tells how many were.
        AddAnalysisErrorList(results, list.release());
        return made - ignored;
    }
};

}  // namespace

ILayerCompare& ProgramLayerCompare()
{
    // Created on the first call and kept until the program ends. It has no fields, so sharing one
    // object carries nothing from one compare to the next.
    static CProgramLayerCompare compare;
    return compare;
}
