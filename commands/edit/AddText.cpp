/*
 * Turns text lines and a tagTEXT of settings into a text item, drilled text or a measured box.
 * Placing text goes through AddTextAt, which on an ordinary layer fills one CDbText with
 * MakeTextItem and hands it to the layer. EditTextItem passes an existing item's lines to the
 * dialog through the temporary text file and builds a changed clone from what the file then holds.
 * The caller's settings serve as the working copy during that edit, so they are saved first and
 * put back afterwards.
 */
#include "commands/edit/AddText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "commands/edit/TextDialogs.h"
#include "commands/edit/TextFile.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/Text.h"
#include "model/TextItem.h"
#include "model/TrueTypeText.h"
#include "platform/UiPort.h"

namespace {

constexpr double kAddTextPi = 3.14159265358979323846;

void WarnAddText(const std::string& text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

// A FontName of 0, or one whose string is null or empty, gives kStrokeStandard.
std::string FontNameOf(const tagTEXT& settings)
{
    const char* name = settings.FontName ? StringPtr(settings.FontName) : nullptr;
    return name && *name ? name : kStrokeStandard;
}

// TrueType: the widest line's advances and the first line's reference height, scaled so that the
// reference height is the text height.
tagTEXTBOX MeasureTrueTypeText(const std::vector<std::string>& lines, const tagTEXT& settings, bool margin)
{
    tagTEXTBOX box;
    const std::string font = FontNameOf(settings);
    double widest = 0, reference = 0, lastAverage = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // A line without outlines adds no width, but it still counts as a line in the height
        // below, which uses lines.size().
        std::unique_ptr<tagTTOUTLINES> outlines = GetTrueTypeOutlines(font, lines[k]);
        if (!outlines)
            continue;
        double advance = 0;
        for (const tagTTGLYPH& g : outlines->glyphs)
            advance += g.advance;
        // The first line sets the reference height; a later line replaces it only while the
        // reference is still 0 or less.
        if (k == 0 || reference <= 0)
            reference = outlines->height;
        widest = std::max(widest, advance);
        // The margin's extra character is as wide as the average advance of the last line, and
        // stays 0 when that line has no glyphs.
        if (k + 1 == lines.size() && outlines->Count() > 0)
            lastAverage = advance / outlines->Count();
    }
    // Without a positive reference height there is nothing to divide by, so the box keeps its
    // initial values.
    if (reference <= 0)
        return box;
    const double scale = settings.Height / reference;
    const double m = margin ? 1 : 0;
    if (margin)
        widest += lastAverage;
    box.width = std::lround(widest * scale * settings.CSpace);
    // Three lines at a text height of 100 and an LSpace of 1 give 300, or 400 with the margin,
    // which counts as one more line.
    box.height = std::lround(reference * (static_cast<double>(lines.size()) + m) * scale * settings.LSpace);
    return box;
}

}  // namespace

std::string AddTextRefusal(const tagTEXT& settings)
{
    // The stroke font check comes first, so a missing font is reported even when the text file is
    // missing too.
    if (settings.FontType == TEXT_FONT_STROKE && GetEnvironment().GetStrokeFontNames().empty())
        return kStrokeFontNotLoaded;
    if (settings.TempFilePath.empty())
        return kNoTextFile;
    std::ifstream in(settings.TempFilePath, std::ios::binary);
    if (!in) {
        char text[600];
        // The precision of 500 keeps the message with its fixed words inside the 600 characters,
        // whatever the length of the path.
        std::snprintf(text, sizeof text, "Can't open text file '%.500s'", settings.TempFilePath.c_str());
        return text;
    }
    return "";
}

bool& TrueTypeTextPresent()
{
    // A static session value holds the flag, so the reference returned stays usable between calls.
    static CSessionValue<bool> present(SessionTier::Commands, "commands.trueTypePresent", false);
    return *present;
}

void MakeTextItem(CDbText& item, const TPt<int>& point, const std::vector<std::string>& lines, const tagTEXT& settings,
                  int dcode)
{
    item.ClearLines();
    // The cut counts bytes of the string, not characters.
    for (const std::string& line : lines)
        item.AddLine(std::string_view(line).substr(0, kTextLineMax));
    item.SetDCode(dcode);
    item.ApplySettings(settings);
    item.SetLocation(point);
    // Asked only after ApplySettings, because the settings carry the font type.
    if (item.IsTrueType())
        TrueTypeTextPresent() = true;
}

bool AddTextAt(CLayer& layer, const TPt<int>& point, const std::vector<std::string>& lines, const tagTEXT& settings,
               int dcode, int tool, bool undo)
{
    // The frame lives until the function returns, so the drilled texts of an NC layer and the
    // single item below fall into the same kind of frame.
    std::unique_ptr<CUndoFrameScope> frame;
    if (undo && !layer.IsRedline())
        frame = std::make_unique<CUndoFrameScope>("Add Text");
    if (layer.IsNCLayer()) {
        // The first refusal ends the loop, so the lines after it are not tried.
        for (const std::string& line : lines)
            if (!layer.AddDrilledText(point, line.c_str(), false, tool, -1, 0, 0, 0, undo))
                return false;
        return true;
    }
    CDbText item(dcode);
    MakeTextItem(item, point, lines, settings, dcode);
    return layer.AddItem(&item, SLOT_INDEXED, undo, false);
}

tagTEXTMEASURE MeasureTextLines(const std::vector<std::string>& lines, const tagTEXT& settings, bool margin)
{
    tagTEXTMEASURE out;
    const tagTEXTBOX box = settings.FontType == TEXT_FONT_TRUETYPE
        ? MeasureTrueTypeText(lines, settings, margin)
        : MeasureStrokeText(lines, settings.Width, settings.Height, settings.CSpace, settings.LSpace, margin);
    out.width = box.width;
    out.height = box.height;
    // The corners are limited to 0x3FFFFFFF because a turn can lengthen a coordinate by the square
    // root of 2: about 1.52 billion, which still fits an int. The width and height stored above
    // are not limited.
    const int w = static_cast<int>(std::clamp<long>(box.width, 0, 0x3FFFFFFF));
    const int h = static_cast<int>(std::clamp<long>(box.height, 0, 0x3FFFFFFF));
    const TPt<int> corners[5] = {{0, 0}, {0, h}, {w, h}, {w, 0}, {0, 0}};
    // A Rotate of 90 gives an angle of 270 degrees, which takes the corner (w, 0) to (0, -w):
    // upwards where y grows downwards.
    const double a = (360 - settings.Rotate) * kAddTextPi / 180.0;
    for (int k = 0; k < 5; ++k) {
        TPt<int> p = corners[k];
        if (settings.Rotate != 0) {
            const double x = p.x * std::cos(a) - p.y * std::sin(a);
            const double y = p.x * std::sin(a) + p.y * std::cos(a);
            p = TPt<int>(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        }
        // Mirroring follows the turn, so it flips the corner already rotated; swapping the two
        // steps would give another box for a slanted text.
        if (settings.Mirror)
            p.x = -p.x;
        out.corners[k] = p;
    }
    return out;
}

std::unique_ptr<CDbText> EditTextItem(const CDbText& item, tagTEXT& settings,
                                      const std::function<bool(CTextDlg&)>& runDialog)
{
    // Filled in before the settings are saved below, so a path made here remains in them after the
    // edit.
    if (settings.TempFilePath.empty())
        settings.TempFilePath = TextTempFilePath();
    std::string text;
    for (const std::string& line : item.GetLines()) {
        text += line;
        text += "\r\n";
    }
    if (settings.TempFilePath.empty()) {
        WarnAddText("Can't open output file...");
        return nullptr;
    }
    if (!WriteTextFile(settings.TempFilePath, text))
        return nullptr;
    // The returns above come before the settings take on the item's look, so only the path from
    // here on has to restore them.
    const tagTEXT saved = settings;
    item.GetSettings(settings);
    // GetSettings may bring the item's own file names; the dialog has to work on the file just
    // written, so both names are put back.
    settings.TempFilePath = saved.TempFilePath;
    settings.FileName = saved.FileName;
    std::unique_ptr<CDbText> copy;
    CTextDlg dialog(settings, true, false);
    dialog.Open();
    // An empty runDialog counts as cancelled, and a refusal by Apply also leaves the result null.
    if (runDialog && runDialog(dialog) && dialog.Apply()) {
        if (std::optional<std::vector<std::string>> lines = ReadTextFileLines(settings.TempFilePath)) {
            // The clone keeps what the settings do not cover, and the item passed in stays
            // unchanged; the caller owns the result and decides what replaces what.
            copy.reset(static_cast<CDbText*>(item.Clone()));
            copy->ApplySettings(settings);
            copy->ClearLines();
            for (const std::string& line : *lines)
                copy->AddLine(line);
        }
    }
    settings = saved;
    return copy;
}
