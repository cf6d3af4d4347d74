// The keywords on the images of an advanced panel: GETIMAGECOUNT, GETIMAGENAMES and
// GETINSTANCECOUNT read them; COPYINSTANCELAYER copies one image layer of every instance onto a
// layer; PROMOTEIMAGELAYERS turns mapped image layers into panel data. The two blocks keep their
// records for the session; their GO runs the panel's own routines in one undo step.
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AsciiText.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "model/UndoRecorder.h"
#include "panel/PanelData.h"
#include "panel/PromoteImageData.h"

namespace panelimage {
namespace {

// A block's lines are registered under its id, not under the opener's keyword, so an id changed
// here detaches those lines from their block.
constexpr int kCopyInstanceBlock = 0xB005;
constexpr int kPromoteBlock = 0xB080;
// The highest layer number a line may name, counted from 1. LayerNumber and PromoteLayer test it
// on the 64-bit value, before the cast to int.
constexpr std::int64_t kMaxLayerNumber = 999;
constexpr std::size_t kMaxImageName = 1024;

// Returns true so that a body can report and leave in one statement. The return matters where
// MacroError comes back: the code below the check, which would store the bad value, is then not
// reached.
bool Stop(const std::string& text)
{
    MacroError(kMacroSyntax, text);
    return true;
}

// The names of the design's images in list order; none when the design is no panel with images.
std::vector<std::string> ImageNames(CLayerTable& design)
{
    // The titles are copied out of a temporary working copy that is dropped on return. Null
    // entries are skipped, so a name's index is its place among the images present, not its slot
    // in the list.
    std::vector<std::string> names;
    const std::unique_ptr<CPanelData> working = MakePanelWorkingCopy(design);
    if (!working || !working->Images())
        return names;
    for (const std::unique_ptr<CPanelImage>& image : *working->Images())
        if (image)
            names.push_back(GetImageFileTitle(*image));
    return names;
}

int LiveInstances(const CBlock& block)
{
    // An instance counts only while it has a store slot that is not marked deleted: three
    // instances, one of them deleted, give 2.
    int n = 0;
    for (const CDbInstance* instance : block.GetInstances()) {
        const CItemSlot* slot = instance ? instance->GetStoreSlot() : nullptr;
        if (slot && !slot->IsDeleted())
            ++n;
    }
    return n;
}

// ---- queries

bool GetImageCount(const tagMACKEYWORD&, std::string_view args)
{
    const std::string_view name = TrimMacroText(args);
    // The '$' is looked for before parsing, so a literal such as 5 is refused with this text and
    // never reaches the argument parser.
    if (name.empty() || name.front() != '$')
        return Stop("argument not a variable");
    tagMACPARAMLIST list = MacroArgs(1, {kVarReal});
    if (ParseMacroArguments(list, name) < 1 || list.params[0].variable < 0)
        return Stop("argument not a variable");
    CLayerTable* design = GetLayerTable();
    const std::vector<std::string> names = design ? ImageNames(*design) : std::vector<std::string>();
    SetRealVariable(list.params[0].variable, static_cast<double>(names.size()));
    // $STATUS only tells whether there are images; the number goes to the variable. Three images
    // give 3 and $STATUS 1, no design gives 0 and 0.
    SetMacroStatus(names.empty() ? 0 : 1);
    return true;
}

bool GetImageNames(const tagMACKEYWORD&, std::string_view args)
{
    const std::string_view text = TrimMacroText(args);
    // The lookup takes the name without its '$'. The test for a negative index must stay first in
    // the condition below, because the other two use the index to reach the variable.
    const int first = !text.empty() && text.front() == '$' ? FindMacroVariable(text.substr(1)) : -1;
    if (first < 0 || !MacroVariableAt(first).array || MacroVariableAt(first).type != kVarString)
        return Stop("argument not an array variable");
    CLayerTable* design = GetLayerTable();
    const std::vector<std::string> names = design ? ImageNames(*design) : std::vector<std::string>();
    // Without names the array is not touched and keeps its old texts; only $STATUS 0 tells the
    // macro so.
    if (names.empty()) {
        SetMacroStatus(0);
        return true;
    }
    if (static_cast<std::size_t>(std::max(MacroVariableAt(first).count, 0)) < names.size())
        MacroMessageError("Array variable not big enough");
    // The elements of an array have consecutive variable numbers, so the third name goes to first
    // + 2. Elements past the last name keep what they held.
    for (std::size_t i = 0; i < names.size(); ++i)
        SetStringVariable(first + static_cast<int>(i), names[i]);
    SetMacroStatus(1);
    return true;
}

bool GetInstanceCount(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgText, kVarReal | kArgMustExist});
    // The slots after the two in use take any value, so that a line with too many arguments gets
    // as far as the count check and its message.
    for (std::size_t i = 2; i < kMaxMacroArguments; ++i)
        list.params[i].kind = kArgAnyValue;
    const int n = ParseMacroArguments(list, args);
    if (n != 1 && n != 2)
        return Stop("Wrong number of parameters");
    const int variable = n == 2 ? list.params[1].variable : -1;
    if (variable >= 0)
        SetRealVariable(variable, 0);
    const std::string& name = list.params[0].value;
    int count = 0;
    if (CLayerTable* design = GetLayerTable())
        for (CBlock* block : design->GetBlocks())
            // The image by its file name, with or without the folders it was read from.
            if (block && block->GetKind() == BLOCK_PANEL &&
                (SameNoCase(GetImageFileTitle(static_cast<CPanelBlock*>(block)->GetImage()), name) ||
                 SameNoCase(block->GetName(), name))) {
                count = LiveInstances(*block);
                // The first panel block that matches decides; a later one of the same name is not
                // added to the count.
                break;
            }
    if (variable >= 0)
        SetRealVariable(variable, count);
    // Here $STATUS is the count itself, so 0 stands both for an unknown image and for one without
    // live instances.
    SetMacroStatus(count);
    return true;
}

// ---- COPYINSTANCELAYER

tagCOPYINSTANCELAYER& CopyRecord()
{
    static CSessionValue<tagCOPYINSTANCELAYER> record(SessionTier::Commands, "macro.copyInstanceLayer");
    return *record;
}

int CopyErrorVariable(int set = -2)
{
    // -2 means "read only". It cannot be -1, because -1 is itself stored, to say that the block
    // has no ERRMSG variable.
    static CSessionValue<int> variable(SessionTier::Commands, "macro.copyInstanceErrMsg", -1);
    if (set != -2)
        *variable = set;
    return *variable;
}

std::optional<std::string> ImageName(std::string_view args)
{
    // Shared by IMAGENAME and IMAGE. Only the form is checked, a text of 1 to 1024 characters;
    // whether the design has such an image is not asked here.
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || !s.isText || s.text.empty() || s.text.size() > kMaxImageName)
        return std::nullopt;
    return s.text;
}

// A 1-based layer number of the line, 1-999, as 0-based.
std::optional<int> LayerNumber(std::string_view args)
{
    const std::optional<std::vector<double>> v = ParseMacroNumbers(args);
    if (!v || v->size() != 1)
        return std::nullopt;
    // "3" gives 2, while "0", "1000" and "3, 4" give none.
    const std::int64_t n = RoundMacroValue((*v)[0]);
    if (n < 1 || n > kMaxLayerNumber)
        return std::nullopt;
    return static_cast<int>(n - 1);
}

bool CopyOpen(const tagMACKEYWORD&, std::string_view)
{
    // The ERRMSG variable is kept outside the record, so Reset does not reach it. Without the
    // second call a failing GO would write into the variable named by an earlier block.
    CopyRecord().Reset();
    CopyErrorVariable(-1);
    return true;
}

bool CopyImageName(const tagMACKEYWORD&, std::string_view args)
{
    const std::optional<std::string> name = ImageName(args);
    if (!name)
        return Stop("CopyInstanceLayer: Invalid 'IMAGENAME' value");
    CopyRecord().imageName = *name;
    return true;
}

// PANELLAYER and IMAGELAYER: the one source layer; a second is refused with the record's text.
template <bool Panel>
bool CopySource(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<int> layer = LayerNumber(args);
    if (!layer)
        return Stop(std::string("CopyInstanceLayer: Invalid '") + k.keyword + "' value");
    tagCOPYINSTANCELAYER& r = CopyRecord();
    // A refusing setter returns false and leaves its reason in the record, which is why the text
    // is taken from there.
    if (!(Panel ? r.SetPanelLayer(*layer) : r.SetImageLayer(*layer)))
        return Stop(r.error);
    return true;
}

bool CopyDestination(const tagMACKEYWORD&, std::string_view args)
{
    const std::optional<int> layer = LayerNumber(args);
    if (!layer)
        return Stop("CopyInstanceLayer: Invalid 'DESTLAYER' value");
    // A second DESTLAYER simply replaces the first, unlike the source lines. The design is first
    // consulted by Validate, at GO.
    CopyRecord().destination = *layer;
    return true;
}

bool CopyErrMsg(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarString});
    if (ParseMacroArguments(list, args) < 1 || list.params[0].variable < 0)
        return Stop("CopyInstanceLayer: Invalid 'ERRMSG' value");
    // Only the variable's index is kept; its text is written by CopyGo, and only on failure.
    CopyErrorVariable(list.params[0].variable);
    return true;
}

bool CopyGo(const tagMACKEYWORD&, std::string_view)
{
    tagCOPYINSTANCELAYER& r = CopyRecord();
    // A refused source line may have left its text here; it must go, or the message built below
    // could report that line instead of this GO.
    r.error.clear();
    CLayerTable* design = GetLayerTable();
    std::string message;
    bool done = false;
    if (!design || !r.Validate(*design)) {
        message = r.error.empty() ? std::string("Error in command parameters, command will be skipped. Continue macro processing?")
                                  : "Parameter error: " + r.error + ". Continue macro processing?";
    } else {
        // The undo step is opened only once the record has passed, and closed before the result is
        // looked at, so a refused record opens none and a failed copy does not leave one open.
        UndoRecorder().BeginUndoFrame();
        done = RunCopyInstanceLayer(*design, r);
        UndoRecorder().EndUndoFrame("Copy Image Layer");
        if (!done)
            message = r.error.empty() ? std::string("Error during copy process, continue macro processing?")
                                      : "Error: " + r.error + ". Continue macro processing?";
    }
    // A failure is not raised as a macro error: the macro goes on and sees $STATUS 0, plus the
    // text if ERRMSG named a variable. On success that variable keeps its old value.
    SetMacroStatus(done ? 1 : 0);
    if (!done && CopyErrorVariable() >= 0)
        SetStringVariable(CopyErrorVariable(), message);
    return true;
}

// ---- PROMOTEIMAGELAYERS

tagPROMOTEIMAGELAYERS& PromoteRecord()
{
    static CSessionValue<tagPROMOTEIMAGELAYERS> record(SessionTier::Commands, "macro.promoteImageLayers");
    return *record;
}

bool PromoteOpen(const tagMACKEYWORD&, std::string_view)
{
    // The record outlives the block, so this reset is what keeps an earlier block's image and
    // layers out of the new one.
    PromoteRecord().Reset();
    return true;
}

bool PromoteImage(const tagMACKEYWORD&, std::string_view args)
{
    const std::optional<std::string> name = ImageName(args);
    if (!name)
        return Stop("PromoteImageLayers: Invalid 'IMAGE' value");
    PromoteRecord().imageName = *name;
    return true;
}

// LAYER n[, ...]: panel layers from 1; 0 empties the list (every mapped layer).
bool PromoteLayer(const tagMACKEYWORD&, std::string_view args)
{
    const std::optional<std::vector<double>> v = ParseMacroNumbers(args);
    CLayerTable* design = GetLayerTable();
    if (!v || v->empty() || !design)
        return Stop("invalid layer");
    // The whole line is checked before the record changes: "2, 5, 1000" adds nothing, even if
    // layers 2 and 5 exist. A 0 is passed on as -1 in its place in the line, so the order of the
    // numbers counts.
    std::vector<int> layers;
    for (double x : *v) {
        const std::int64_t n = RoundMacroValue(x);
        if (n < 0 || n > kMaxLayerNumber || (n > 0 && !design->IsValidLayer(static_cast<int>(n - 1), false)))
            return Stop("invalid layer");
        layers.push_back(static_cast<int>(n - 1));
    }
    for (int layer : layers)
        PromoteRecord().AddLayer(layer);
    return true;
}

bool PromoteLayerType(const tagMACKEYWORD&, std::string_view args)
{
    const std::optional<std::vector<double>> v = ParseMacroNumbers(args);
    CLayerTable* design = GetLayerTable();
    if (!v || v->size() != 1 || !design)
        return Stop("invalid layer type");
    const std::int64_t type = RoundMacroValue((*v)[0]);
    // Both ends of the range are accepted. The comparison is made on the rounded 64-bit value, so
    // the cast below cannot overflow.
    if (type < LT_TOP || type > LT_EXTERNAL_NET)
        return Stop("invalid layer type");
    PromoteRecord().AddLayersOfType(*design, static_cast<int>(type));
    return true;
}

bool PromoteGo(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* design = GetLayerTable();
    bool promoted = false;
    if (design) {
        // The step is closed whether or not anything was promoted. Without a design no step is
        // opened and $STATUS is 0.
        UndoRecorder().BeginUndoFrame();
        promoted = RunPromoteImageLayers(*design, PromoteRecord());
        UndoRecorder().EndUndoFrame("Promote Image Layers");
    }
    SetMacroStatus(promoted ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace panelimage

void RegisterPanelImageBodies()
{
    using namespace panelimage;
    AddMacroBody("GETIMAGECOUNT", GetImageCount);
    AddMacroBody("GETIMAGENAMES", GetImageNames);
    AddMacroBody("GETINSTANCECOUNT", GetInstanceCount);

    AddMacroBody("COPYINSTANCELAYER", CopyOpen);
    AddBlockBody(kCopyInstanceBlock, "IMAGENAME", CopyImageName);
    // One body serves both source keywords; the flag selects the setter, and the error text takes
    // its name from the keyword that ran.
    AddBlockBody(kCopyInstanceBlock, "PANELLAYER", CopySource<true>);
    AddBlockBody(kCopyInstanceBlock, "IMAGELAYER", CopySource<false>);
    AddBlockBody(kCopyInstanceBlock, "DESTLAYER", CopyDestination);
    AddBlockBody(kCopyInstanceBlock, "ERRMSG", CopyErrMsg);
    AddBlockBody(kCopyInstanceBlock, "GO", CopyGo);
    AddBlockCommand(kCopyInstanceBlock);

    AddMacroBody("PROMOTEIMAGELAYERS", PromoteOpen);
    AddBlockBody(kPromoteBlock, "IMAGE", PromoteImage);
    AddBlockBody(kPromoteBlock, "LAYER", PromoteLayer);
    AddBlockBody(kPromoteBlock, "LAYERTYPE", PromoteLayerType);
    AddBlockBody(kPromoteBlock, "GO", PromoteGo);
    AddBlockCommand(kPromoteBlock);
}
