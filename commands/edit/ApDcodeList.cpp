/*
 * Presents the aperture list as a table of D-codes that can be sorted, searched and edited. The
 * rows hold only D-code numbers, and each text, icon and shade is read from the aperture list when
 * asked for, so a changed value shows without a refill while an added or removed D-code needs
 * Fill. Edits go to the aperture first and then through Committed to the set-up dialog and its
 * tree. The current D-code is kept as a number rather than a row, so it survives sorting and
 * refilling.
 */
#include "commands/edit/ApDcodeList.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "apertures/ApShapeIcons.h"
#include "apertures/ApShapeTree.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Messages.h"
#include "commands/edit/ApertureSetup.h"
#include "core/Log.h"
#include "platform/UiPort.h"

const char* const CApDcodeListModel::kHeaders[kColumnCount] = {"Properties", "DCode",       "Angle",
                                                               "Mirror",     "Type",        "NegDrawMode"};

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative char values.
std::string DcodeListLower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reduces a difference to -1, 0 or 1, so that a long long result fits the int the comparison
// returns.
int DcodeListSign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

bool ApHasAngleAndMirror(const CAperture& aperture)
{
    if (aperture.GetShapeType() == ApShapeRound)
        return false;
    // A donut reports its own shape type, so the outer shape has to be asked of the donut class
    // itself.
    if (const auto* donut = dynamic_cast<const CApDonut*>(&aperture))
        return donut->GetOuterShape() != ApShapeRound;
    return true;
}

CApDcodeListModel::CApDcodeListModel(CApertureList& apertures, CApertureSetupModel& dialog)
    : m_apertures(apertures), m_dialog(dialog)
{
}

void CApDcodeListModel::Fill()
{
    m_rows.clear();
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
        const CAperture* a = m_apertures.GetAt(d);
        // A D-code with no real shape is listed while something uses it, so that the user can see
        // it and give it a type.
        if (a && (a->GetShapeType() >= 0 || a->GetUseCount() > 0))
            m_rows.push_back(d);
    }
    if (m_sortColumn >= 0) {
        const int column = m_sortColumn;
        // Forgetting the column makes SortBy treat it as a new one and sort ascending; a second
        // call then flips to descending if that was the direction before. Calling SortBy directly
        // would reverse the direction at each refill.
        m_sortColumn = -1;
        const bool descending = m_descending;
        SortBy(column);
        if (m_descending != descending)
            SortBy(column);
    }
}

int CApDcodeListModel::FindRow(int dcode) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), dcode);
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

const CAperture* CApDcodeListModel::RowAperture(int row) const
{
    // Null for a row outside the table; the aperture can also be gone from the list since the last
    // Fill, so callers test the result.
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    return m_apertures.GetAt(m_rows[static_cast<std::size_t>(row)]);
}

// These texts are more than display: FindText searches them, and CellShade, CanEdit and
// ChosenAtStart compare them with "n/a", "Y" or a leading 'T'. A change of wording here has to be
// followed there.
std::string CApDcodeListModel::CellText(int row, int column) const
{
    const CAperture* a = RowAperture(row);
    if (!a)
        return {};
    switch (column) {
    case kProperties:
        return a->GetSizeText(true, false);
    case kDCode:
        return "D" + std::to_string(m_rows[static_cast<std::size_t>(row)]);
    case kAngle:
        return ApHasAngleAndMirror(*a) ? ApRotationText(a->GetRotation()) : "n/a";
    case kMirror:
        return ApHasAngleAndMirror(*a) ? (a->IsMirrored() ? "Y" : "N") : "n/a";
    case kType:
        return a->GetTypeName();
    case kDrawMode:
        return a->GetNegDrawMode() == AP_DRAW_TRANSPARENT ? "Transparent" : "Scratch";
    default:
        return {};
    }
}

int CApDcodeListModel::RowIcon(int row) const
{
    const CAperture* a = RowAperture(row);
    return a ? ApertureShapeIconIndex(a->GetShapeType()) : 0;
}

CApDcodeListModel::Shade CApDcodeListModel::CellShade(int row, int column) const
{
    const CAperture* a = RowAperture(row);
    if (!a || column == kProperties)
        return kNormal;
    // The unused shade is tested before "n/a", so an unused D-code is grey in its angle and mirror
    // cells too. The Properties column keeps the normal shade in both cases.
    if (a->GetUseCount() == 0)
        return kUnused;
    if ((column == kAngle || column == kMirror) && CellText(row, column) == "n/a")
        return kNotApplicable;
    return kNormal;
}

void CApDcodeListModel::SortBy(int column)
{
    if (column < 0 || column >= kColumnCount)
        return;
    // Compared with the old sort column, so this has to run before the new column is stored: the
    // same column flips, another starts ascending.
    m_descending = column == m_sortColumn ? !m_descending : false;
    m_sortColumn = column;
    auto compare = [this, column](int a, int b) -> int {
        const CAperture* pa = m_apertures.GetAt(a);
        const CAperture* pb = m_apertures.GetAt(b);
        if (!pa || !pb) {
            LogAssume("ApDcodeListCtrl.cpp", __LINE__);
            return 0;
        }
        switch (column) {
        case kProperties:
            // Equality is settled first, since IsLess alone could not tell "equal" from "greater"
            // and the sort needs 0 for equal rows.
            if (!pa->IsNotEqual(*pb))
                return 0;
            return pa->IsLess(*pb) ? -1 : 1;
        case kDCode:
            return DcodeListSign(a - b);
        case kAngle:
            // Widened before subtracting, so two angles of opposite sign cannot overflow an int.
            return DcodeListSign(static_cast<long long>(pa->GetRotation()) - pb->GetRotation());
        case kMirror:
            // Unmirrored counts as 0 and mirrored as 1, so ascending order puts "N" before "Y".
            return DcodeListSign(static_cast<int>(pa->IsMirrored()) - static_cast<int>(pb->IsMirrored()));
        case kType:
            return DcodeListSign(pa->GetType() - pb->GetType());
        default:
            return DcodeListSign(pa->GetNegDrawMode() - pb->GetNegDrawMode());
        }
    };
    const bool descending = m_descending;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
        const int c = compare(a, b);
        // Descending turns the test round instead of reversing the list, so rows that compare
        // equal keep their earlier order in both directions.
        return descending ? c > 0 : c < 0;
    });
}

void CApDcodeListModel::SelectRow(int row)
{
    // A row outside the table leaves the current D-code as it is.
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_current = m_rows[static_cast<std::size_t>(row)];
    m_dialog.SelectDCode(m_current);
}

bool CApDcodeListModel::FindText(const std::string& text, bool matchCase, bool wholeWord, bool down)
{
    const int count = static_cast<int>(m_rows.size());
    const int here = FindRow(m_current);
    // With row 4 current, a search down starts at 5 and one up at 3; it stops at the end of the
    // table and does not wrap round.
    int row = here < 0 ? (down ? 0 : -1) : here + (down ? 1 : -1);
    const std::string wanted = matchCase ? text : DcodeListLower(text);
    for (; row >= 0 && row < count; row += down ? 1 : -1) {
        for (int column = 0; column < kColumnCount; ++column) {
            const std::string cell = matchCase ? CellText(row, column) : DcodeListLower(CellText(row, column));
            // A whole word here means the whole cell: "D1" then finds D1 but not D10, which a
            // plain search would also accept.
            if (wholeWord ? cell == wanted : cell.find(wanted) != std::string::npos) {
                SelectRow(row);
                return true;
            }
        }
    }
    ShowMessage(MsgOk | MsgIconInformation, "Find", "Text not found.");
    return false;
}

bool CApDcodeListModel::CanEdit(int row, int column) const
{
    // The range test relies on the order of the Column values: kAngle to kDrawMode are the
    // editable ones, in a row.
    if (!RowAperture(row) || column < kAngle || column > kDrawMode)
        return false;
    return !((column == kAngle || column == kMirror) && CellText(row, column) == "n/a");
}

// The position of a choice is its meaning in CommitChoice: 0 is "Yes" or "Transparent", and for a
// type the position is the type number itself. Reordering a list changes what gets stored.
std::vector<std::string> CApDcodeListModel::Choices(int column) const
{
    switch (column) {
    case kMirror:
        return {"Yes", "No"};
    case kType:
        return {CApertureList::TypeName(0), CApertureList::TypeName(1), CApertureList::TypeName(2)};
    case kDrawMode:
        return {"Transparent", "Scratch"};
    default:
        return {};
    }
}

int CApDcodeListModel::ChosenAtStart(int row, int column) const
{
    const std::string cell = CellText(row, column);
    switch (column) {
    case kMirror:
        return cell == "Y" ? 0 : 1;
    case kType:
        // Clamped so that a name with no type number from 0 to 2 still selects an existing entry.
        return std::clamp(CApertureList::TypeFromName(cell), 0, 2);
    case kDrawMode:
        return !cell.empty() && cell.front() == 'T' ? 0 : 1;
    default:
        return -1;
    }
}

void CApDcodeListModel::Committed(int dcode)
{
    // The dialog's page is applied again only if it shows this very D-code; the tree item is
    // updated in either case.
    if (dcode == m_dialog.CurrentDCode())
        m_dialog.ApplyPage(false);
    m_dialog.Tree().UpdateDCodeItem(dcode);
}

void CApDcodeListModel::CommitAngle(int row, const std::string& text)
{
    if (!CanEdit(row, kAngle))
        return;
    const int dcode = m_rows[static_cast<std::size_t>(row)];
    double value = 0;
    const char* begin = text.data();
    // from_chars does not skip white space itself, so a leading blank would otherwise make the
    // number unreadable.
    while (begin < text.data() + text.size() && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    const auto r = std::from_chars(begin, text.data() + text.size(), value);
    // Text with no number at its start counts as 0, while characters after a number are ignored:
    // "45 deg" is 45.
    if (r.ec != std::errc() || !std::isfinite(value))
        value = 0;
    // An angle beyond any turn a 32-bit field holds counts as none.
    const double thousandths = std::trunc(value * 1000.0);
    // Angles are kept in thousandths of a degree, cut and not rounded: 12.3456 becomes 12345.
    // Returning here leaves the old rotation in place and avoids a cast to int that would be
    // undefined.
    if (std::fabs(thousandths) >= static_cast<double>(std::numeric_limits<int>::max()))
        return;
    m_apertures.GetAt(dcode)->SetRotation(static_cast<int>(thousandths));
    Committed(dcode);
}

void CApDcodeListModel::CommitChoice(int row, int column, int choice)
{
    // Choices is empty for the Angle column, so its size refuses that column too, and the last
    // branch below can only mean NegDrawMode.
    if (!CanEdit(row, column) || choice < 0 || choice >= static_cast<int>(Choices(column).size()))
        return;
    const int dcode = m_rows[static_cast<std::size_t>(row)];
    CAperture* a = m_apertures.GetAt(dcode);
    if (column == kType)
        a->SetType(choice);
    else if (column == kMirror)
        a->SetMirror(choice == 0);
    else
        a->SetNegDrawMode(choice == 0 ? AP_DRAW_TRANSPARENT : AP_DRAW_SCRATCH);
    Committed(dcode);
}

bool CApDcodeListModel::RunCommand(int command)
{
    switch (command) {
    case 40000: {
        const int d = m_dialog.AddDCode(m_current);
        // AddDCode's result is trusted only if the list now defines that number; otherwise nothing
        // is refreshed.
        if (!m_apertures.IsDefined(d))
            return false;
        m_dialog.RefreshViews(true);
        // Refilled before selecting, so the new D-code already has its row when it becomes
        // current.
        Fill();
        m_dialog.SelectDCode(d);
        m_current = d;
        return true;
    }
    case 40001: {
        if (!m_apertures.IsDefined(m_current))
            return false;
        // An aperture still in use is not deleted; the error is shown and the table stays as it
        // is.
        if (m_apertures.GetUseCount(m_current) > 0) {
            ReportError(kApTreeDCodeInUse, -3);
            return false;
        }
        const int gone = m_current;
        // The preview is emptied before the aperture leaves the list, so that it is not left
        // showing one that is gone.
        m_dialog.SetPreview(static_cast<const CAperture*>(nullptr));
        m_apertures.SetAperture(gone, nullptr);
        m_dialog.RefreshViews(true);
        Fill();
        // The D-code following the deleted one becomes current, and is selected only if it is
        // defined.
        m_current = m_apertures.GetNextDCode(gone);
        if (m_apertures.IsDefined(m_current))
            m_dialog.SelectDCode(m_current);
        return true;
    }
    case 40002: {
        const std::optional<std::string> answer = PromptForString("Existing D-Code", "Existing D-Code", "", 4);
        if (!answer)
            return false;
        // atoi gives 0 for text that is no number; the definition test below then decides as for
        // any other number.
        const int d = std::atoi(answer->c_str());
        if (!m_apertures.IsDefined(d)) {
            ReportError(kApTreeInvalidDCode, -3);
            return false;
        }
        m_current = d;
        m_dialog.SelectDCode(d);
        return true;
    }
    case 40003:
        m_dialog.RefreshViews(true);
        Fill();
        return true;
    default:
        return false;
    }
}

std::vector<PopupMenuEntry> CApDcodeListModel::ContextMenu()
{
    std::vector<PopupMenuEntry> menu(4);
    const std::pair<int, const char*> entries[] = {
        {40002, "Find D-Code..."}, {40000, "Add D-Code..."}, {40001, "Delete D-Code"}, {40003, "Refresh"}};
    // The loop runs over the menu's size, so the 4 above and the number of entries have to change
    // together.
    for (size_t i = 0; i < menu.size(); ++i) {
        menu[i].id = entries[i].first;
        menu[i].text = entries[i].second;
    }
    return menu;
}

bool CApDcodeListModel::ShowContextMenu(CPoint at)
{
    PopupMenuRequest request;
    request.entries = ContextMenu();
    request.at = at;
    const int chosen = UiPort().PopupMenu(request);
    // An answer of 0 means that nothing was chosen, so no command may have that id.
    return chosen != 0 && RunCommand(chosen);
}

bool CApDcodeListModel::ParseLayout(const std::string& text, Layout& out)
{
    std::vector<int> numbers;
    std::size_t pos = 0;
    // Reads position and width in pairs, stopping at twelve numbers: "0 120 1 60 ..." puts column
    // 0 first with a width of 120. Blanks and commas both separate, and text after the twelfth
    // number is ignored.
    while (pos < text.size() && numbers.size() < 2 * kColumnCount) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ','))
            ++pos;
        if (pos >= text.size())
            break;
        int v = 0;
        const auto r = std::from_chars(text.data() + pos, text.data() + text.size(), v);
        if (r.ec != std::errc())
            return false;
        numbers.push_back(v);
        pos = static_cast<std::size_t>(r.ptr - text.data());
    }
    if (numbers.size() != 2 * kColumnCount)
        return false;
    Layout layout;
    // Six positions from 0 to 5 without a repeat form a complete ordering, so no two columns can
    // claim one place.
    std::vector<bool> seen(kColumnCount, false);
    for (int c = 0; c < kColumnCount; ++c) {
        const int order = numbers[static_cast<std::size_t>(2 * c)];
        const int width = numbers[static_cast<std::size_t>(2 * c + 1)];
        // A position twice or out of range, or a width no screen has: the defaults instead.
        if (order < 0 || order >= kColumnCount || seen[static_cast<std::size_t>(order)] || width < 0 || width > 100000)
            return false;
        seen[static_cast<std::size_t>(order)] = true;
        layout.order[c] = order;
        layout.width[c] = width;
    }
    // Written only after the whole text has passed, so a failed parse leaves the caller's layout
    // untouched.
    out = layout;
    return true;
}

std::string CApDcodeListModel::LayoutText(const Layout& layout)
{
    std::string out;
    // The same pairs that ParseLayout reads; the blank at the end does no harm there.
    for (int c = 0; c < kColumnCount; ++c)
        out += std::to_string(layout.order[c]) + " " + std::to_string(layout.width[c]) + " ";
    return out;
}

CApDcodeListModel::Layout CApDcodeListModel::DefaultLayout(int clientWidth)
{
    Layout layout;
    const double w = clientWidth;
    const double shares[kColumnCount] = {0, 0.19, 0.17, 0.18, 0.20, 0.24};
    int rest = clientWidth;
    for (int c = 1; c < kColumnCount; ++c) {
        // For a client width of 1000 the DCode column gets 190 and Angle 170. The order is left at
        // the 0 to 5 that Layout starts with.
        layout.width[c] = static_cast<int>(std::lround(shares[c] * w));
        if (c <= 4)
            rest -= layout.width[c];
    }
    layout.width[0] = rest;
    return layout;
}
