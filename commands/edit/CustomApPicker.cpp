/*
 * Keeps the state and rules of the custom-aperture picker apart from any window. The constructor
 * builds the rows from a list's definitions and sets the first selection; the installed view then
 * works on the model through its selection, edit and tolerance methods. Ok copies the outcome into
 * result vectors with a read cursor, so NextSelected and NextRenamed have nothing to give before
 * Ok has accepted. PickCustomAps runs the whole cycle for callers that want just the indexes.
 */
#include "commands/edit/CustomApPicker.h"

#include <cctype>
#include <cstdio>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/ConvertTolerance.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Port.h"
#include "platform/UiPort.h"

namespace {

std::string PickerSizeText(int db)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.5lf", DbToUserUnits(static_cast<double>(db), GetDesignEnv().ViewMetric != 0));
    return b;
}

// Which definitions of the listed list a D-code of the design's list uses (hidden D-codes too).
std::vector<bool> PickerUsedDefinitions(const CApertureList& listed)
{
    // Without a design list the flags stay false, so each definition then counts as unused.
    std::vector<bool> used(static_cast<size_t>(listed.GetCustomApCount()), false);
    const CApertureList* design = GetDesignApertureList();
    if (!design)
        return used;
    for (int d = 0; d <= kLastHiddenDCode; ++d) {
        const auto* custom = dynamic_cast<const CApCustom*>(design->GetAt(d));
        if (!custom)
            continue;
        const CCustomAp* def = custom->GetCustomAp();
        // Definitions are compared by address, not by name: an equally named definition in another
        // list does not count as used.
        for (size_t i = 0; i < used.size(); ++i)
            if (def && listed.GetCustomApAt(static_cast<int>(i)) == def)
                used[i] = true;
    }
    return used;
}

class CNullCustomApPickerView final : public ICustomApPickerView {
public:
    bool Run(COpenCustomApDialog&) override { return false; }
};

// constinit has the port set up at compile time, so static initialisers elsewhere can't run ahead
// of it.
constinit TPort<ICustomApPickerView, CNullCustomApPickerView> pickerViewPort;

}  // namespace

ICustomApPickerView::~ICustomApPickerView() = default;

void SetCustomApPickerView(ICustomApPickerView* view) { pickerViewPort.Install(view); }

const std::vector<std::string>& COpenCustomApDialog::Columns()
{
    static const std::vector<std::string> columns{"Custom Name", "X-Size", "Y-Size"};
    return columns;
}

// Either the given list or the design's must exist, because the rows are read from it at once.
COpenCustomApDialog::COpenCustomApDialog(CApertureList* list, std::string_view verb, bool several, bool allSelected,
                                         int filter)
    : m_list(list ? list : GetDesignApertureList()), m_several(several)
{
    m_rename = SameNoCase(verb, "rename");
    m_convert = SameNoCase(verb, "Convert");
    // The verb "Load" with several set gives "Select Custom Apertures to Load". Rename mode has a
    // fixed plural title.
    const char* plural = several ? "s" : "";
    if (verb.empty())
        m_title = std::string("Select Custom Aperture") + plural;
    else if (m_rename)
        m_title = "Rename Custom Apertures";
    else
        m_title = std::string("Select Custom Aperture") + plural + " to " + std::string(verb);

    if (m_convert) {
        char b[64];
        std::snprintf(b, sizeof b, "%.2f", CustomToIntrinsicTolerance());
        m_tolerance = b;
    }

    // Stays empty for kAll, which the loop below takes as no filter.
    std::vector<bool> used;
    if (filter == kUsedOnly || filter == kUnusedOnly)
        used = PickerUsedDefinitions(*m_list);
    const std::vector<CCustomAp*>& defs = m_list->Definitions();
    for (CCustomApIter it(defs, false); CCustomAp* def = it.Current(); it.Next()) {
        const int index = it.GetIndex();
        if (!used.empty()) {
            const bool isUsed = used[static_cast<size_t>(index)];
            // Skips a definition whose use differs from the one asked for: an unused one under
            // kUsedOnly, a used one under kUnusedOnly.
            if ((filter == kUsedOnly) != isUsed)
                continue;
        }
        tagCUSTOMAPROW row;
        // Row numbers and definition indexes part ways once something is skipped: if only
        // definition 4 passes the filter, row 0 holds 4.
        row.definition = index;
        row.name = def->name;
        row.width = PickerSizeText(def->GetWidth());
        row.height = PickerSizeText(def->GetHeight());
        m_rows.push_back(std::move(row));
    }
    m_selected.assign(m_rows.size(), false);
    if (!m_rows.empty()) {
        if (allSelected && several)
            m_selected.assign(m_rows.size(), true);
        // The first row is selected whatever allSelected says, so an immediate OK outside rename
        // mode returns at least one definition.
        m_selected[0] = true;
        m_focus = 0;
    }
}

COpenCustomApDialog::~COpenCustomApDialog() = default;

bool COpenCustomApDialog::IsSelected(int row) const
{
    // An out-of-range row simply counts as unselected. PreviewDefinition relies on this when the
    // focus is -1.
    return row >= 0 && static_cast<size_t>(row) < m_selected.size() && m_selected[static_cast<size_t>(row)];
}

void COpenCustomApDialog::SetSelected(int row, bool on)
{
    if (row < 0 || static_cast<size_t>(row) >= m_selected.size())
        return;
    // Other rows are cleared before the new one is set. Switching a row off selects no other, so
    // the selection can become empty.
    if (on && !m_several)
        m_selected.assign(m_selected.size(), false);
    m_selected[static_cast<size_t>(row)] = on;
}

void COpenCustomApDialog::SetFocusRow(int row)
{
    // -1 means no focus; other values outside the rows leave the focus where it was.
    if (row >= -1 && row < static_cast<int>(m_rows.size()))
        m_focus = row;
}

int COpenCustomApDialog::PreviewDefinition() const
{
    if (IsSelected(m_focus))
        return m_rows[static_cast<size_t>(m_focus)].definition;
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_selected[r])
            return m_rows[r].definition;
    return -1;
}

std::unique_ptr<CAperture> COpenCustomApDialog::MakePreviewAperture() const
{
    const int definition = PreviewDefinition();
    const CCustomAp* def = definition >= 0 ? m_list->GetCustomApAt(definition) : nullptr;
    if (!def || !def->graphic)
        return nullptr;
    return std::unique_ptr<CAperture>(
        m_list->CreateAperture(ApShapeCustom, def->GetWidth(), def->GetHeight(), 0, definition));
}

bool COpenCustomApDialog::EndEdit(int row, const std::optional<std::string>& text)
{
    if (!m_rename || !text || row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return true;
    // The cast matters because isdigit is undefined for negative values, which a plain char above
    // 127 can be.
    if (!text->empty() && std::isdigit(static_cast<unsigned char>((*text)[0]))) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Numbers not allowed as first character in name.");
        return false;
    }
    std::string name = *text;
    // Spaces become dashes, so "my pad 1" is stored as "my-pad-1".
    for (char& c : name)
        if (c == ' ')
            c = '-';
    m_rows[static_cast<size_t>(row)].name = std::move(name);
    return true;
}

bool COpenCustomApDialog::Ok()
{
    // Checked before the results are touched: a refused tolerance leaves them as they were.
    if (m_convert) {
        double value = 0.0;
        if (!ValidateConvertTolerance(m_tolerance, value))
            return false;
        SetCustomToIntrinsicTolerance(value);
    }
    m_results.clear();
    m_names.clear();
    for (size_t r = 0; r < m_rows.size(); ++r) {
        // Rename mode returns each row, selected or not, and fills both vectors in step so that
        // one cursor serves them. In the other modes m_names stays empty and NextRenamed ends at
        // once.
        if (m_rename) {
            m_results.push_back(m_rows[r].definition);
            m_names.push_back(m_rows[r].name);
        } else if (m_selected[r]) {
            m_results.push_back(m_rows[r].definition);
        }
    }
    m_read = 0;
    return true;
}

int COpenCustomApDialog::NextSelected()
{
    if (m_read >= m_results.size())
        return -1;
    // The cursor is shared with NextRenamed, so a result taken by one is no longer given by the
    // other.
    return m_results[m_read++];
}

int COpenCustomApDialog::NextRenamed(std::string& name)
{
    name.clear();
    if (m_read >= m_results.size() || m_read >= m_names.size())
        return -1;
    name = m_names[m_read];
    return m_results[m_read++];
}

bool COpenCustomApDialog::DoModal() { return pickerViewPort.Get().Run(*this); }

std::optional<std::vector<int>> PickCustomAps(CApertureList& list, std::string_view verb, bool several,
                                              bool allSelected, int filter)
{
    COpenCustomApDialog dialog(&list, verb, several, allSelected, filter);
    if (!dialog.DoModal())
        return std::nullopt;
    std::vector<int> chosen;
    for (int i = dialog.NextSelected(); i >= 0; i = dialog.NextSelected())
        chosen.push_back(i);
    return chosen;
}
