/*
 * Lets a user edit the rules of a stencil file and a list of layer pairs, then runs the ticked
 * rules over those pairs. Open loads file, pairs and options into the dialog object, and the edit
 * methods change that copy and refill the rows a window shows. Accept stores pairs, options and
 * file and collects the ticked rules; it must come before the run, which reads the pairs from the
 * session value rather than from the dialog. For a rule and a pair the run makes apertures, sets
 * up a draw-to-flash pattern and calls ConvertWithStencilShape. Rows carry the index of their rule
 * or pair, because row numbers can differ from it.
 */
#include "stencil/dialogs/AutoStencilConvert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

#include "analysis/AnalysisError.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/DialogServices.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/DrawToFlash.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilConvert.h"
#include "stencil/StencilSettings.h"

namespace {

constexpr const char* kAutoSection = "Automatic Stencil Conversion";
constexpr const char* kAutoTitle = "Automatic Stencil Conversion";

// Stored with release and loaded with acquire order, so a thread that reads the pointer also sees
// what was written before it was stored. While it is null the command takes the answer 2 and
// converts nothing.
std::atomic<IAutoStencilConvertWindow*> installedAutoWindow{nullptr};

// Negative numbers stand for no layer and are turned away before the design is asked.
bool IsConvertibleLayer(const CLayerTable& design, int layer)
{
    return layer >= 0 && design.IsValidLayer(layer, false);
}

// The text of an item of a rule: the aperture it names, as a flash or as a draw.
std::string RuleItemText(const CStencilMatchCriteria& rule, const CDbItem& item)
{
    // The D-code value of a rule's item is an index into the rule's own apertures, not a D-code of
    // the design. An index outside them gives "? ?", which FillRules cuts after two characters to
    // show "?".
    const int d = item.GetDCodeValue();
    if (d < 0 || d >= static_cast<int>(rule.apertures.size()))
        return "? ?";
    const CStencilAperture& ap = rule.apertures[static_cast<std::size_t>(d)];
    if (item.GetType() == ITEM_DRAW)
        if (const CBaseLine* line = GetBaseLine(&item))
            return ap.DescribeDraw(line->GetEnd(), line->GetStart());
    return ap.DescribeFlash();
}

// The prompt and filter of a run, put back however it ends; the scratch pattern goes too.
class CAutoRunScope {
public:
    CAutoRunScope() : m_saved(CurrentSelectFilter())
    {
        // The user's filter is already saved by the initialiser when this reset one, with the same
        // owner, takes its place for the run.
        CSelectFilter all;
        all.Reset();
        all.owner = m_saved.owner;
        all.SetLayers({-1});
        CurrentSelectFilter() = all;
    }
    ~CAutoRunScope()
    {
        // The run clears the pattern after a conversion too; doing it here covers a loop that is
        // left early, by an exception for instance.
        SetDrawToFlashPattern(GetDesignEnv().DrawToFlash, nullptr);
        CurrentSelectFilter() = m_saved;
        SetPrompt(nullptr, nullptr);
    }
    // A copy would put the filter and the prompt back a second time when it is destroyed.
    CAutoRunScope(const CAutoRunScope&) = delete;
    CAutoRunScope& operator=(const CAutoRunScope&) = delete;

private:
    CSelectFilter m_saved;
};

// The apertures made for one rule on one pair, removed again when nothing uses them.
class CRuleApertures {
public:
    explicit CRuleApertures(CApertureList& list) : m_list(list) {}
    ~CRuleApertures()
    {
        // An aperture the conversion put to use has a count above zero and stays in the design.
        // IsDefined is asked first because a code noted earlier may be gone by now.
        for (int d : m_made)
            if (m_list.IsDefined(d) && m_list.GetUseCount(d) == 0)
                m_list.DeleteDCode(d, true);
    }
    CRuleApertures(const CRuleApertures&) = delete;
    CRuleApertures& operator=(const CRuleApertures&) = delete;

    // The D-code of each of the rule's apertures (-1 where none could be made).
    std::vector<int> Make(const CStencilMatchCriteria& rule)
    {
        // Custom definitions go in before the apertures are created. A name the list already holds
        // is not added again, so the list's own definition stands.
        for (const CCustomAp* custom : rule.customs)
            if (custom && custom->graphic && m_list.FindCustomAp(custom->name) < 0)
                m_list.AddCustomAp(custom->name, *custom->graphic);
        std::vector<int> dcodes;
        for (const CStencilAperture& ap : rule.apertures) {
            const int d = ap.CreateAperture();
            // The result runs parallel to rule.apertures, failures included: 20, -1, 21 when the
            // second of three cannot be made. Leaving out the -1 would shift the later entries,
            // which the run looks up by an item's index.
            dcodes.push_back(d);
            if (d >= 0 && std::find(m_made.begin(), m_made.end(), d) == m_made.end())
                m_made.push_back(d);
        }
        return dcodes;
    }

private:
    CApertureList& m_list;
    std::vector<int> m_made;
};

}  // namespace

// The handle is a function static, so the pairs outlive the dialog object. Returning a reference
// lets Accept replace them in place for the run to read.
std::vector<CStencilConvertLayerPair>& StencilConvertLayerPairs()
{
    static CSessionValue<std::vector<CStencilConvertLayerPair>> v(SessionTier::Domain, "stencil.autoConvertPairs");
    return *v;
}

// Only binds the design, which has to outlive the dialog. The lists stay empty until Open.
CAutomaticStencilConversionDialog::CAutomaticStencilConversionDialog(CLayerTable& design) : m_design(design) {}

void CAutomaticStencilConversionDialog::Open()
{
    LoadStencilInfoFile(m_file, "");
    // The rows are built from m_file, so the file has to be loaded before this.
    FillRules();
    m_pasteTop = m_design.FindLayerByType(LT_PASTE_TOP) != nullptr;
    m_pasteBottom = m_design.FindLayerByType(LT_PASTE_BOT) != nullptr;
    // A copy: edits stay in the dialog until Accept, and a cancelled dialog leaves the session's
    // pairs alone.
    m_pairs = StencilConvertLayerPairs();
    if (m_pairs.empty()) {
        for (int type : {LT_PASTE_TOP, LT_PASTE_BOT})
            if (const CLayer* l = m_design.FindLayerByType(type))
                m_pairs.push_back({l->GetNumber(), l->GetNumber()});
    }
    FillLayers();
    const CSettingsFile& settings = AppSettings();
    deleteSourcePads = settings.GetInt(kAutoSection, "Delete Source Pads", 0) != 0;
    ignoreSelectGroup = settings.GetInt(kAutoSection, "Ignore Select Group", 0) != 0;
    generateAnalysis = settings.GetInt(kAutoSection, "Generate Analysis Info", 1) != 0;
}

std::string CAutomaticStencilConversionDialog::Title() const
{
    std::string title = kAutoTitle;
    const std::string& path = GetStencilConversionSettings().filePath;
    // The path appears only when it is set and differs from the default; from 48 characters on it
    // is shortened.
    if (!path.empty() && path != DefaultStencilInfoPath())
        title += " - " + (path.size() >= 48 ? ShortenPath(path) : path);
    return title;
}

void CAutomaticStencilConversionDialog::FillRules()
{
    // Ticks live in the rows alone, so unticked rules are noted by file index before the rows go.
    // A caller that replaces the file or moves its indexes must clear or renumber the rows first,
    // or old ticks land on other rules.
    std::vector<int> unticked;
    for (const tagRULEROW& r : m_rules)
        if (!r.checked)
            unticked.push_back(r.rule);
    m_rules.clear();
    for (std::size_t i = 0; i < m_file.criteria.size(); ++i) {
        const CStencilMatchCriteria& rule = m_file.criteria[i];
        // Such a rule gets no row, so row numbers and rule indexes drift apart: with rule 1 empty,
        // rows 0 and 1 stand for rules 0 and 2.
        if (rule.items.empty() || !rule.items[0])
            continue;
        tagRULEROW row;
        row.rule = static_cast<int>(i);
        if (rule.shapeIndex >= 0 && rule.shapeIndex < static_cast<int>(m_file.shapes.size())) {
            const CStencilShape& shape = m_file.shapes[static_cast<std::size_t>(rule.shapeIndex)];
            row.shapeName = shape.name ? StringPtr(shape.name) : "";
            row.shapeKind = shape.kind;
        }
        // The text starts with a kind letter and one more character. 'F' marks a flash, and the
        // shown part begins at the third character.
        const std::string first = RuleItemText(rule, *rule.items[0]);
        row.item1Flash = !first.empty() && first[0] == 'F';
        row.item1 = first.size() > 2 ? first.substr(2) : std::string();
        if (rule.items.size() > 1 && rule.items[1]) {
            const std::string second = RuleItemText(rule, *rule.items[1]);
            row.item2Flash = !second.empty() && second[0] == 'F';
            row.item2 = second.size() > 2 ? second.substr(2) : std::string();
            const TPt<int> a = rule.items[0]->GetLocation();
            const TPt<int> b = rule.items[1]->GetLocation();
            // Subtracting in double avoids an int overflow for coordinates far apart. Items at (0,
            // 0) and (300, 400) give 500, and the cap keeps the conversion back to int in range.
            const double d = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
            row.spacing = FormatCoord(static_cast<int>(std::min(d, 2147483647.0)));
        } else {
            row.item2 = "N/A";
            row.spacing = "N/A";
        }
        row.description = rule.name;
        row.checked = std::find(unticked.begin(), unticked.end(), row.rule) == unticked.end();
        m_rules.push_back(std::move(row));
    }
}

void CAutomaticStencilConversionDialog::ToggleRule(int row)
{
    if (row >= 0 && row < static_cast<int>(m_rules.size()))
        m_rules[static_cast<std::size_t>(row)].checked = !m_rules[static_cast<std::size_t>(row)].checked;
}

bool CAutomaticStencilConversionDialog::SetRuleShape(int row, int shapeIndex)
{
    if (row < 0 || row >= static_cast<int>(m_rules.size()) || shapeIndex < 0 ||
        shapeIndex >= static_cast<int>(m_file.shapes.size())) {
        AddLogLine("Automatic Stencil Conversion: no rule or shape of that number.", LOG_WARNING);
        return false;
    }
    // The row's rule index is checked against the file as well, since File() lets a caller change
    // the rules without refilling the rows.
    const int rule = m_rules[static_cast<std::size_t>(row)].rule;
    if (rule < 0 || rule >= static_cast<int>(m_file.criteria.size())) {
        AddLogLine("Automatic Stencil Conversion: no rule or shape of that number.", LOG_WARNING);
        return false;
    }
    m_file.criteria[static_cast<std::size_t>(rule)].shapeIndex = shapeIndex;
    FillRules();
    return true;
}

// Returns the row to select next, or -1 when nothing was deleted or no row is left. Deleting the
// last of three rows gives 1, the new last row.
int CAutomaticStencilConversionDialog::DeleteRule(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rules.size()))
        return -1;
    const int rule = m_rules[static_cast<std::size_t>(row)].rule;
    if (rule < 0 || rule >= static_cast<int>(m_file.criteria.size())) {
        AddLogLine("Automatic Stencil Conversion: no rule or shape of that number.", LOG_WARNING);
        return -1;
    }
    // the ticks of the later rules move down with them
    m_rules.erase(m_rules.begin() + row);
    // With rule 1 of 0 to 3 deleted, the rows of rules 2 and 3 become 1 and 2, as in the file
    // after the removal. FillRules reads the ticks by these numbers, so the renumbering comes
    // before it.
    for (tagRULEROW& r : m_rules)
        if (r.rule > rule)
            --r.rule;
    m_file.RemoveMatchCriteria(rule);
    FillRules();
    if (m_rules.empty())
        return -1;
    return std::min(row, static_cast<int>(m_rules.size()) - 1);
}

void CAutomaticStencilConversionDialog::DeleteAllRules()
{
    m_file.RemoveAllMatchCriteria();
    m_rules.clear();
}

int CAutomaticStencilConversionDialog::ShapeFilterForRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rules.size()))
        return 0;
    const int rule = m_rules[static_cast<std::size_t>(row)].rule;
    if (rule < 0 || rule >= static_cast<int>(m_file.criteria.size()))
        return 0;
    return m_file.criteria[static_cast<std::size_t>(rule)].items.size() == 1 ? 1 : 2;
}

std::string CAutomaticStencilConversionDialog::LayerText(int layer) const
{
    const CLayer* l = m_design.GetLayer(layer);
    return l ? l->GetLabel() : std::string();
}

void CAutomaticStencilConversionDialog::FillLayers()
{
    m_layers.clear();
    for (std::size_t i = 0; i < m_pairs.size(); ++i) {
        const CStencilConvertLayerPair& p = m_pairs[i];
        // A pair without a valid source that holds something gets no row but stays in m_pairs,
        // hence the pair index in the row. Accept gathers pairs from the rows, so it drops such a
        // pair.
        if (!IsConvertibleLayer(m_design, p.source))
            continue;
        const CLayer* source = m_design.GetLayer(p.source);
        if (!source || source->IsEmpty(true))
            continue;
        tagLAYERROW row;
        row.pair = static_cast<int>(i);
        row.source = LayerText(p.source);
        row.sourceType = source->Type;
        const int destination = IsConvertibleLayer(m_design, p.destination) ? p.destination : p.source;
        if (destination == p.source) {
            row.destination = "<Same as Source>";
        } else {
            row.destination = LayerText(destination);
            row.destinationType = m_design.GetLayer(destination)->Type;
        }
        m_layers.push_back(std::move(row));
    }
    // This row keeps pair -1, which the two setters and Accept pass over.
    if (m_layers.empty()) {
        tagLAYERROW ask;
        ask.source = "<Left click mouse to add layers>";
        m_layers.push_back(std::move(ask));
    }
}

bool CAutomaticStencilConversionDialog::AddLayerPair(int layer)
{
    if (!IsConvertibleLayer(m_design, layer))
        return false;
    m_pairs.push_back({layer, layer});
    FillLayers();
    return true;
}

void CAutomaticStencilConversionDialog::SetPairSource(int row, int layer)
{
    if (row < 0 || row >= static_cast<int>(m_layers.size()) || m_layers[static_cast<std::size_t>(row)].pair < 0)
        return;
    const std::size_t pair = static_cast<std::size_t>(m_layers[static_cast<std::size_t>(row)].pair);
    // Erasing a pair moves the later ones down by one, so the pair numbers in the rows are stale
    // until FillLayers rebuilds them. A new source leaves the destination number as it was.
    if (IsConvertibleLayer(m_design, layer))
        m_pairs[pair].source = layer;
    else
        m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(pair));
    FillLayers();
}

void CAutomaticStencilConversionDialog::SetPairDestination(int row, int layer)
{
    if (row < 0 || row >= static_cast<int>(m_layers.size()) || m_layers[static_cast<std::size_t>(row)].pair < 0)
        return;
    CStencilConvertLayerPair& p = m_pairs[static_cast<std::size_t>(m_layers[static_cast<std::size_t>(row)].pair)];
    p.destination = IsConvertibleLayer(m_design, layer) ? layer : p.source;
    FillLayers();
}

bool CAutomaticStencilConversionDialog::Load(const std::string& path)
{
    // The path goes to the settings first, as the read below takes it from ResolveStencilInfoPath
    // and not from the parameter.
    if (!GetStencilConversionSettings().SetFilePath(path.c_str()))
        return false;
    // Read into a local object, so a failed read leaves the dialog's rules and shapes as they
    // were.
    CStencilFile loaded;
    if (!loaded.Read(ResolveStencilInfoPath(""))) {
        const std::string text = "Can't open " + path;
        AddLogLine(text, LOG_WARNING);
        if (!GetDesignEnv().MacroRunning)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
        return false;
    }
    m_file = std::move(loaded);
    char text[160];
    std::snprintf(text, sizeof text, "Loaded %d stencil shapes and %d replacement rules.",
                  static_cast<int>(m_file.shapes.size()), static_cast<int>(m_file.criteria.size()));
    AddLogLine(text, LOG_INFORMATION);
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconInformation, "Note", text);
    // Emptied so that FillRules finds no old ticks: otherwise rule 2 unticked in the old file
    // would leave rule 2 of the new one unticked.
    m_rules.clear();
    FillRules();
    FillLayers();
    return true;
}

bool CAutomaticStencilConversionDialog::Save(const std::string& path)
{
    if (!GetStencilConversionSettings().SetFilePath(path.c_str()))
        return false;
    if (m_file.Save(ResolveStencilInfoPath("")))
        return true;
    const std::string text = "Can't open " + ResolveStencilInfoPath("");
    AddLogLine(text, LOG_WARNING);
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    return false;
}

std::string CAutomaticStencilConversionDialog::CurrentFolder() const
{
    const std::string path = ResolveStencilInfoPath("");
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void CAutomaticStencilConversionDialog::Accept()
{
    // Built from the rows, so the asking row falls out. A destination that is no layer is stored
    // as the source, and the run relies on that.
    std::vector<CStencilConvertLayerPair> pairs;
    for (const tagLAYERROW& row : m_layers) {
        if (row.pair < 0)
            continue;
        const CStencilConvertLayerPair& p = m_pairs[static_cast<std::size_t>(row.pair)];
        if (!IsConvertibleLayer(m_design, p.source))
            continue;
        pairs.push_back({p.source, IsConvertibleLayer(m_design, p.destination) ? p.destination : p.source});
    }
    StencilConvertLayerPairs() = pairs;
    m_pairs = std::move(pairs);
    GetStencilConversionSettings().ignoreSelectionGroup = ignoreSelectGroup;
    CSettingsFile& settings = AppSettings();
    settings.PutInt(kAutoSection, "Delete Source Pads", deleteSourcePads ? 1 : 0);
    settings.PutInt(kAutoSection, "Ignore Select Group", ignoreSelectGroup ? 1 : 0);
    settings.PutInt(kAutoSection, "Generate Analysis Info", generateAnalysis ? 1 : 0);
    // A failed save is logged and does not stop the run, which works on the file in memory.
    if (!m_file.Save(ResolveStencilInfoPath("")))
        AddLogLine("Can't open " + ResolveStencilInfoPath(""), LOG_WARNING);
    m_checked.clear();
    // File indexes are collected, not row numbers, because the run looks the rules up in the
    // file's criteria.
    for (const tagRULEROW& row : m_rules)
        if (row.checked)
            m_checked.push_back(row.rule);
}

int RunAutomaticStencilConversion(CLayerTable& design, const CStencilFile& file, const std::vector<int>& rules,
                                  bool generateAnalysis, bool ignoreSelectGroup, bool deleteSourcePads)
{
    CApertureList* list = design.GetApertureList();
    if (!list)
        return 0;
    CAnalysisErrorList* info = generateAnalysis ? &GetStencilInfoList() : nullptr;
    int converted = 0;
    {
        // The scope ends before the analysis list is finished, so filter, pattern and prompt are
        // back by then.
        CAutoRunScope scope;
        // A copy, so the loops do not depend on the session value staying unchanged during a
        // conversion.
        const std::vector<CStencilConvertLayerPair> pairs = StencilConvertLayerPairs();
        const int n = static_cast<int>(rules.size());
        for (int i = 0; i < n; ++i) {
            char prompt[96];
            std::snprintf(prompt, sizeof prompt, "Automatic Stencil Conversion:  Stencil %d of %d", i + 1, n);
            SetPrompt(prompt, nullptr);
            const int r = rules[static_cast<std::size_t>(i)];
            if (r < 0 || r >= static_cast<int>(file.criteria.size())) {
                AddLogLine("Automatic Stencil Conversion: no rule " + std::to_string(r + 1) + " in the file.",
                           LOG_WARNING);
                continue;
            }
            const CStencilMatchCriteria& rule = file.criteria[static_cast<std::size_t>(r)];
            if (rule.items.empty() || rule.shapeIndex < 0 ||
                rule.shapeIndex >= static_cast<int>(file.shapes.size()))
                continue;
            for (const CStencilConvertLayerPair& pair : pairs) {
                if (!design.IsValidLayer(pair.source, false))
                    continue;
                // Declared before the cloned items and so destroyed after them: the clones are
                // gone when its destructor asks for use counts and removes what nothing uses.
                CRuleApertures made(*list);
                const std::vector<int> dcodes = made.Make(rule);
                std::vector<std::unique_ptr<CDbItem>> copies;
                std::vector<CDbItem*> items;
                for (const auto& item : rule.items) {
                    if (!item)
                        continue;
                    // Cloned because the D-code value must change from a place in the rule's list
                    // to a D-code of the design, while the file stays const. An item with value 1
                    // takes dcodes[1]; a value out of range takes -1.
                    std::unique_ptr<CDbItem> copy(item->Clone());
                    const int d = item->GetDCodeValue();
                    if (auto* gerber = dynamic_cast<CDbGerber*>(copy.get()))
                        gerber->SetDCode(d >= 0 && d < static_cast<int>(dcodes.size()) ? dcodes[static_cast<std::size_t>(d)]
                                                                                       : -1);
                    items.push_back(copy.get());
                    copies.push_back(std::move(copy));
                }
                tagDPC& record = GetDesignEnv().DrawToFlash;
                SetDrawToFlashExample(design, record, items);
                record.LayerToConvert = pair.source;
                // A copy, so whatever the conversion does to the shape stays out of the file.
                CStencilShape shape = file.shapes[static_cast<std::size_t>(rule.shapeIndex)];
                converted += ConvertWithStencilShape(design, pair.destination, rule.shapeIndex, shape, info,
                                                     ignoreSelectGroup, deleteSourcePads, true,
                                                     StencilConvertCaller::Automatic);
                // the pattern goes before its apertures are counted
                SetDrawToFlashPattern(record, nullptr);
            }
        }
    }
    // Done once after the last rule, since the conversions all add to the same list.
    if (info)
        FinishStencilInfoList(nullptr);
    return converted;
}

void SetAutoStencilConvertWindow(IAutoStencilConvertWindow* window)
{
    installedAutoWindow.store(window, std::memory_order_release);
}

int AutomaticStencilConversionCommand(CLayerTable& design)
{
    CAutomaticStencilConversionDialog dialog(design);
    dialog.Open();
    IAutoStencilConvertWindow* window = installedAutoWindow.load(std::memory_order_acquire);
    const int answer = window ? window->ShowAutoStencilConvert(dialog) : 2;
    if (answer != 1 && answer != 2135)
        return 0;
    dialog.Accept();
    if (answer != 1)
        return 0;
    // The pairs are not passed: the run takes them from the session value that Accept has just
    // written.
    return RunAutomaticStencilConversion(design, dialog.File(), dialog.CheckedRules(), dialog.generateAnalysis,
                                         dialog.ignoreSelectGroup, dialog.deleteSourcePads);
}
