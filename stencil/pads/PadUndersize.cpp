/*
 * The flashes of one layer are moved to D-codes of smaller apertures, with the new code worked out
 * once per old one and shared by its flashes. UndersizePads gathers the flashes first, then
 * replaces each through an edited clone inside one undo frame and counts what changed and what
 * stayed. The dialog converts the settings to display texts and back, and writes directly into the
 * settings object it was given.
 */
#include "stencil/pads/PadUndersize.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"
#include "stencil/pads/PadToolFrame.h"

tagPADUNDERSIZE& PadUndersizeSettings()
{
    static CSessionValue<tagPADUNDERSIZE> v(SessionTier::Domain, "paste.padUndersize");
    return *v;
}

tagUNDERSIZERUN UndersizePads(CLayerTable& table, const tagPADUNDERSIZE& settings)
{
    tagUNDERSIZERUN run;
    if (!table.IsValidLayer(settings.layer, false))
        return run;
    CLayer* layer = table.GetLayer(settings.layer);
    CApertureList* apertures = table.GetApertureList();
    if (!layer || !apertures)
        return run;
    // The flashes are gathered before the first update, so nothing the updates do to the slots can
    // affect the scan.
    std::vector<CDbItem*> flashes;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
        if (CItemSlot* slot = layer->GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH)
            flashes.push_back(slot->item);
    // Each old D-code is undersized once: its flashes end on one new D-code.
    std::map<int, int> newCodes;
    {
        CPadToolFrame frame("Dcode Undersize");
        for (CDbItem* item : flashes) {
            auto* flash = static_cast<CDbGerber*>(item);
            const int old = flash->GetDCode();
            auto known = newCodes.find(old);
            // A failure is remembered as -1 too, so 500 flashes of one D-code cost a single
            // attempt whether it works or not.
            if (known == newCodes.end()) {
                int code = -1;
                CAperture* ap = apertures->GetAperture(old);
                std::unique_ptr<CAperture> copy(ap ? ap->UndersizedCopy(settings.amount, &settings.corners) : nullptr);
                if (copy)
                    code = apertures->FindOrAddAperture(*copy, true);
                known = newCodes.emplace(old, code).first;
            }
            // Without a new code, or when the search ends on the old one, there is nothing to
            // update and the flash counts as kept.
            if (known->second < 0 || known->second == old) {
                ++run.kept;
                continue;
            }
            // The change is made on a clone and handed to UpdateItem with the original untouched,
            // so the layer gets both states; the clone is freed at the end of each turn.
            std::unique_ptr<CDbItem> changed(flash->Clone());
            static_cast<CDbGerber*>(changed.get())->SetDCode(known->second);
            if (layer->UpdateItem(item, changed.get(), true, false, false))
                ++run.changed;
            else
                ++run.kept;
        }
    }
    if (run.kept > 0)
        AddLogLine("Dcode Undersize: " + std::to_string(run.kept) + " flash(es) kept their D-code.", LOG_INFORMATION);
    return run;
}

CPasteUndersizeDialog::CPasteUndersizeDialog(tagPADUNDERSIZE& settings, CLayerTable& table)
    : m_settings(settings), m_table(table)
{}

void CPasteUndersizeDialog::Open()
{
    layer = m_table.IsValidLayer(m_settings.layer, true) ? std::to_string(m_settings.layer + 1) : "None";
    amount = FormatCoord(m_settings.amount);
    size = m_settings.corners.byPercentage ? std::to_string(m_settings.corners.percentage)
                                           : FormatCoord(m_settings.corners.fixedSize);
    roundCorners = m_settings.corners.roundingOn;
    sizeMode = m_settings.corners.byPercentage ? kPercent : kAmount;
}

bool CPasteUndersizeDialog::Accept()
{
    // "None" reads as 0 and so becomes -1, which the check below refuses.
    m_settings.layer = std::atoi(layer.c_str()) - 1;
    if (!m_table.IsValidLayer(m_settings.layer, false)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Layer number not valid.");
        return false;
    }
    const bool metric = GetDesignEnv().ViewMetric != 0;
    double value = 0;
    // A text that is no number is not refused; the earlier amount stays.
    if (ParseNumber(amount, value))
        m_settings.amount = UserToDbUnits(value, metric);
    // The size field serves both modes, so only the value of the chosen mode is written and the
    // other keeps what it had.
    if (sizeMode == kAmount) {
        if (ParseNumber(size, value))
            m_settings.corners.fixedSize = UserToDbUnits(value, metric);
    } else {
        m_settings.corners.percentage = std::atoi(size.c_str());
    }
    m_settings.corners.roundingOn = roundCorners;
    m_settings.corners.byPercentage = sizeMode == kPercent;
    return true;
}
