/*
 * Keeps one print settings record per session and moves its page setup part to and from the
 * command settings record. Only flags, border, border text and overlap travel; the scale and the
 * printer overrides are not stored.
 */
#include "appsvc/PrintSettings.h"

#include "appsvc/CommandSettings.h"
#include "core/Session.h"

tagPRINTSETTINGS& PrintSettingsInForce()
{
    static CSessionValue<tagPRINTSETTINGS> v(SessionTier::AppServices, "app.printSettings");
    return *v;
}

void ResetPrintSettings(tagPRINTSETTINGS& settings)
{
    settings = tagPRINTSETTINGS();
    // The fresh record carries the default title template, so it has to be emptied after the
    // assignment.
    settings.borderText.clear();
    settings.copies = 1;
}

void LoadPageSetup(tagPRINTSETTINGS& settings)
{
    // The section was read with the command settings; its yes texts set their bits.
    const tagPAGESETUP& r = CommandSettingsRecords().PageSetup;
    // Stored 0x1 on top of 0x20 gives 0x21; saving, in contrast, replaces the stored flags.
    settings.flags |= r.Flags;
    settings.addBorder = (r.Border & 1) != 0;
    settings.borderText = r.BorderText.substr(0, kBorderTextMax);
    settings.overlap = r.Overlap;
}

bool SavePageSetup(const tagPRINTSETTINGS& settings)
{
    tagPAGESETUP& r = CommandSettingsRecords().PageSetup;
    r.Flags = settings.flags;
    r.Border = settings.addBorder ? 1 : 0;
    r.BorderText = settings.borderText.substr(0, kBorderTextMax);
    r.Overlap = settings.overlap;
    // The record in memory has already changed, even when this write fails.
    return SavePageSetupSection();
}
