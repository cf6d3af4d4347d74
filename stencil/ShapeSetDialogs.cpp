#include "stencil/ShapeSetDialogs.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/UiPort.h"

namespace {

void WarnShapeSets(std::string_view text) { UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

ShapeSetConflictRunner& ConflictRunner()
{
    static ShapeSetConflictRunner runner = nullptr;
    return runner;
}

}  // namespace

// ---- the name conflict

CShapeSetConflictDialog::CShapeSetConflictDialog(std::string caption_, std::string originalName_,
                                                 std::string proposedName)
    : caption(std::move(caption_)), originalName(std::move(originalName_)), newName(std::move(proposedName))
{
    const tagSHAPESETCONFLICT& kept = RememberedShapeSetConflict();
    action = kept.action == tagSHAPESETCONFLICT::Rename  ? RenameSet
             : kept.action == tagSHAPESETCONFLICT::Merge ? MergeSets
                                                         : ReplaceSet;
    mergeMode = kept.mergeMode >= 0 && kept.mergeMode <= 2 ? kept.mergeMode : 0;
}

bool CShapeSetConflictDialog::Ok() const
{
    if (action != RenameSet)
        return true;
    if (newName.empty()) {
        WarnShapeSets("New shape set name must be specified.");
        return false;
    }
    if (SameIgnoringCase(newName, originalName)) {
        WarnShapeSets("New shape set name must be different from origianl shape set name.");
        return false;
    }
    return true;
}

tagSHAPESETCONFLICT CShapeSetConflictDialog::Answer() const
{
    tagSHAPESETCONFLICT a;
    a.action = action == RenameSet   ? tagSHAPESETCONFLICT::Rename
               : action == MergeSets ? tagSHAPESETCONFLICT::Merge
                                     : tagSHAPESETCONFLICT::Replace;
    a.mergeMode = mergeMode;
    a.newName = newName;
    return a;
}

void SetShapeSetConflictWindow(ShapeSetConflictRunner runner) { ConflictRunner() = runner; }

bool AskShapeSetConflict(const std::string& originalName, const std::string& proposedName,
                         tagSHAPESETCONFLICT& answer)
{
    if (!ConflictRunner()) {
        answer = RememberedShapeSetConflict();
        if (answer.newName.empty())
            answer.newName = proposedName;
        return answer.action != tagSHAPESETCONFLICT::Cancel;
    }
    CShapeSetConflictDialog dialog("Stencil Shape Set Name Conflict", originalName, proposedName);
    if (!ConflictRunner()(dialog))
        return false;
    answer = dialog.Answer();
    return true;
}
