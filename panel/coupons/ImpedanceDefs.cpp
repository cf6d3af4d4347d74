// The coupon window's impedance definitions and their selection dialog.
#include "panel/coupons/ImpedanceDefs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "appsvc/Messages.h"
#include "core/StringTable.h"
#include "layers/ImpedancePage.h"
#include "layers/StackupEditorData.h"
#include "layers/StackupFiles.h"
#include "panel/coupons/ImpedanceCoupon.h"
#include "panel/coupons/ImpedanceElement.h"
#include "platform/UiPort.h"
#include "pxdb/stackup/ReqSet.h"

// Deletes the definitions the list owns, so pointers taken from List() or kept in dialog rows are
// dead afterwards. Clearing the shared flag makes CZCouponDummy::UpdateSetFrom stop offering them.
CCouponImpedanceDefs::~CCouponImpedanceDefs()
{
    for (CSUEImpDef* d : m_defs)
        delete d;
    ZCouponSettings().haveImpedanceDefs = false;
}

void CCouponImpedanceDefs::FillFromDesign()
{
    BuildImpedanceDefs(m_defs);
    // Judged from the whole list, not from what this call appended: definitions loaded earlier
    // keep the flag on even if the design adds none. Empty slots that already exist pick up the
    // change at their next UpdateSetFrom.
    ZCouponSettings().haveImpedanceDefs = !m_defs.empty();
}

CCouponImpedanceDefs::SLoadResult CCouponImpedanceDefs::Load()
{
    // The same file choice as the stack-up editor's, remembered under the same key.
    const std::string path = StackupDataFilePath(true, true, CStackupEditorImpedancePropPage::kDefinitionFileKey,
                                                 CStackupEditorImpedancePropPage::kDefinitionFileName);
    // With no path there is nothing to read: the default result has read false, and the list and
    // the flag stay as they were.
    if (path.empty())
        return {};
    return LoadFile(path);
}

CCouponImpedanceDefs::SLoadResult CCouponImpedanceDefs::LoadFile(const std::string& path)
{
    SLoadResult r;
    // Must be taken before the read, which appends to m_defs; firstDefinitions is the step from
    // empty to not empty.
    const bool wasEmpty = m_defs.empty();
    r.read = ReadImpedanceDefFile(path, m_defs, r.count, r.added);
    if (!r.read)
        return r;
    // Five definitions read and three added give a note with 2 ignored duplicates. A readable file
    // without definitions gives 0 and 0, hence no note.
    if (r.count != r.added) {
        const std::string read = std::to_string(r.count);
        const std::string text = r.added > 0
            ? "Read " + read + " definitions from " + path + ", added " + std::to_string(r.added) +
                " definitions, ignored " + std::to_string(r.count - r.added) + " duplicates."
            : "Read " + read + " definitions from " + path +
                ", all were duplicates of exising definitions and were ignored.";
        ShowMessage(MsgOk | MsgIconInformation, "Note", text);
    }
    r.firstDefinitions = wasEmpty && !m_defs.empty();
    ZCouponSettings().haveImpedanceDefs = !m_defs.empty();
    return r;
}

void RefreshEmptySlotOffers(const std::vector<CCoupon*>& coupons)
{
    for (CCoupon* c : coupons) {
        // The type test is what permits the static_cast; null entries and other kinds of coupon
        // become null here and are skipped.
        auto* z = c && c->IsType(kCouponZ) ? static_cast<CZCoupon*>(c) : nullptr;
        if (!z)
            continue;
        for (int slot = 0; slot < z->GetSlotCount(); ++slot)
            if (auto* empty = dynamic_cast<CZCouponDummy*>(z->GetElement(slot)))
                empty->UpdateSetFrom();
    }
}

std::vector<int> AllowedTransmissions(const CZCoupon& coupon, int slot)
{
    std::vector<int> out;
    for (int kind : {kZElementSingleEnded, kZElementEdgeCoupled, kZElementBroadside})
        if (coupon.CanUseKind(slot, kind))
            out.push_back(kind);
    return out;
}

const std::array<CImpDefSelectionDlg::SColumn, CImpDefSelectionDlg::kColumns>& CImpDefSelectionDlg::Columns()
{
    static const std::array<SColumn, kColumns> columns = {{{"Name", 200, false},
                                                           {"Transmission Type", 160, false},
                                                           {"Structure", 180, false},
                                                           {"Impedance", 120, true},
                                                           {"Line Width", 80, true},
                                                           {"Diff Pair Spacing", 120, true}}};
    return columns;
}

// Rows keep the caller's pointers, so the definitions must outlive the dialog. An empty allowed
// list gives a dialog without rows.
CImpDefSelectionDlg::CImpDefSelectionDlg(const std::vector<CSUEImpDef*>& defs, const std::vector<int>& allowed)
{
    for (CSUEImpDef* d : defs) {
        if (!d || std::find(allowed.begin(), allowed.end(), d->transmission) == allowed.end())
            continue;
        SRow row;
        row.def = d;
        // The order must match Columns(), as both arrays are indexed by column. A zero name id
        // gives an empty text.
        row.texts = std::array<std::string, kColumns>{std::string(d->name ? StringPtr(d->name) : ""), pxdb::TransmissionName(d->transmission), pxdb::StructureName(d->structure),
                     d->impedance.Text(), d->lineWidth.Text(), d->diffPairSpacing.Text()};
        rows.push_back(std::move(row));
    }
}

void CImpDefSelectionDlg::OnlyThis(std::size_t row)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i != row)
            rows[i].chosen = false;
}

void CImpDefSelectionDlg::ClickCheckBox(std::size_t row)
{
    if (row >= rows.size())
        return;
    // With row 1 chosen, a click on row 3 leaves only row 3 chosen; a second click on row 3 leaves
    // none.
    rows[row].chosen = !rows[row].chosen;
    OnlyThis(row);
}

void CImpDefSelectionDlg::ClickRow(std::size_t row)
{
    if (row >= rows.size())
        return;
    if (rows[row].chosen) {
        rows[row].chosen = false;
        return;
    }
    rows[row].chosen = true;
    OnlyThis(row);
}

bool CImpDefSelectionDlg::Ok()
{
    // Reset first, so that an OK without a chosen row does not leave the definition of an earlier
    // OK behind.
    chosen = nullptr;
    for (const SRow& r : rows)
        if (r.chosen) {
            chosen = r.def;
            return true;
        }
    return false;
}
