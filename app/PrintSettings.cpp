/*
 * Holds the print settings in force for the session and carries the page-setup part of them to and
 * from the profile. Loading and saving walk one table of flags and keys, so a row added there is
 * both read and written.
 */
#include "app/PrintSettings.h"

#include "app/Options.h"
#include "core/Session.h"

namespace {

constexpr const char* kSection = "Page Setup";

struct tagFLAGKEY {
    PrintFlag flag;
    const char* key;
};
constexpr tagFLAGKEY kFlagKeys[] = {
    {kPrintColor, "Color"},       {kPrintSketch, "Sketch"},   {kPrintOverlay, "Overlay"},
    {kPrintWindow, "Window"},     {kPrintScreen, "Screen"},   {kPrintFitToPage, "FitToPage"},
    {kPrintBackground, "BackGround"}, {kPrintBatch, "Batch"}, {kPrintCenter, "Center"},
};

}  // namespace

tagPRINTSETTINGS& PrintSettingsInForce()
{
    static CSessionValue<tagPRINTSETTINGS> v(SessionTier::AppServices, "app.printSettings");
    return *v;
}

void ResetPrintSettings(tagPRINTSETTINGS& settings)
{
    settings = tagPRINTSETTINGS();
    settings.borderText.clear();
    settings.copies = 1;
}

void LoadPageSetup(tagPRINTSETTINGS& settings)
{
    // The value already in the struct is the fallback for a key, so what the caller puts there
    // before loading matters.
    for (const tagFLAGKEY& f : kFlagKeys)
        settings.Set(f.flag, IsYes(ProfileGetString(kSection, f.key, YesNoText(settings.Has(f.flag)))));
    settings.addBorder = IsYes(ProfileGetString(kSection, "Border", YesNoText(settings.addBorder)));
    // Unlike the other values, the border text falls back to a fixed default and not to the text
    // in the struct. Loading and saving both cut it to kBorderTextMax.
    settings.borderText = ProfileGetString(kSection, "Border Text", kDefaultBorderText).substr(0, kBorderTextMax);
    settings.overlap = ProfileGetInt(kSection, "Overlap", settings.overlap);
}

void SavePageSetup(const tagPRINTSETTINGS& settings)
{
    for (const tagFLAGKEY& f : kFlagKeys)
        ProfilePutString(kSection, f.key, YesNoText(settings.Has(f.flag)));
    ProfilePutString(kSection, "Border", YesNoText(settings.addBorder));
    ProfilePutString(kSection, "Border Text", std::string_view(settings.borderText).substr(0, kBorderTextMax));
    ProfilePutInt(kSection, "Overlap", settings.overlap);
}
