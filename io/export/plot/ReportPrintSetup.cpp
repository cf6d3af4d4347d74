/*
 * Holds the choices, checks and stored texts that report set-up dialogs share. The Pick functions
 * bring a remembered font or size back to something the lists offer. DesignLineText and
 * StoreDesignLineText read and write header texts as string properties of the current design, and
 * the file picker and the warning go through UiPort.
 */
#include "io/export/plot/ReportPrintSetup.h"

#include <algorithm>
#include <cstdlib>

#include "appsvc/Env.h"
#include "appsvc/ShellUtils.h"
#include "core/StringTable.h"
#include "model/UserProp.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// A zero id or a null string pointer gives an empty text, which std::string could not be built
// from directly.
std::string PropertyText(STRID id)
{
    const char* p = id ? StringPtr(id) : nullptr;
    return p ? p : "";
}

}  // namespace

const std::vector<std::string>& ReportPointChoices()
{
    // The order counts: PickReportPoints falls back to the first entry, so a remembered "13"
    // becomes "6".
    static const std::vector<std::string> points{"6", "7", "8", "9", "10", "11", "12", "14"};
    return points;
}

std::vector<std::string> ReportFontFamilies(std::vector<std::string> fonts)
{
    fonts.erase(std::remove_if(fonts.begin(), fonts.end(), [](const std::string& f) { return !f.empty() && f[0] == '@'; }),
                fonts.end());
    // Sorted by character code, so capitals come before small letters; duplicates stay.
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

std::string PickReportFont(const std::vector<std::string>& fonts, const std::string& name)
{
    // The match is exact, including case. An empty list keeps the name, as there is nothing to
    // choose instead.
    if (fonts.empty() || std::find(fonts.begin(), fonts.end(), name) != fonts.end())
        return name;
    return fonts.front();
}

std::string PickReportPoints(const std::string& text)
{
    const auto& p = ReportPointChoices();
    return std::find(p.begin(), p.end(), text) != p.end() ? text : p.front();
}

int ReportPointsOf(const std::string& text)
{
    // "10" gives 10, "100" is cut to 72, and text that does not start with a number reads as 0 and
    // gives 9.
    const int n = std::atoi(text.c_str());
    return n > 0 ? std::min(n, 72) : 9;
}

std::string BrowseReportLogo(const std::string& current)
{
    FileDialogRequest request;
    request.title = "Embed Logo";
    request.filter = "Embed Files (*.bmp;*.jpg;*.png;*.tiff;*.gif)|*.bmp;*.jpg;*.png;*.tiff;*.gif|All Files (*.*)|*.*||";
    request.folder = FolderOf(current);
    request.fileName = NameOf(current);
    request.fileMustExist = true;
    const std::optional<std::string> picked = UiPort().FileDialog(request);
    return picked ? *picked : std::string();
}

std::optional<std::string> DesignLineText(const char* property)
{
    if (const CPropertyList* props = GetDesignPropertyList())
        if (const CUserProp* p = props->Find(StringId(property)); p && p->GetKind() == UPK_STRING)
            return PropertyText(p->GetString());
    return std::nullopt;
}

void StoreDesignLineText(const char* property, const std::string& text)
{
    const STRID name = StringId(property);
    CPropertyList* props = GetDesignPropertyList();
    // An unchanged text returns early, so that accepting a dialog does not by itself mark the
    // design modified. A missing property is created even for an empty text.
    if (props)
        if (const CUserProp* p = props->Find(name); p && p->GetKind() == UPK_STRING && PropertyText(p->GetString()) == text)
            return;
    if (!props) {
        SetDesignPropertyList(new CPropertyList);
        props = GetDesignPropertyList();
    }
    props->SetText(name, text.c_str());
    GetDesignEnv().Modified = 1;
}

std::string DesignFileTitle()
{
    std::string name = NameOf(GetDesignPath());
    // Only the last extension goes: "a.b.gbx" gives "a.b".
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool ConfirmNoReportLayers()
{
    MessageRequest box;
    box.caption = "Warning";
    box.text = kNoReportLayersQuestion;
    box.buttons = MsgButtons::OkCancel;
    box.icon = MsgIcon::Warning;
    return UiPort().MessageBox(box).answer == IdOk;
}

std::string ReportBorderCaption(std::size_t layers)
{
    std::string caption = "Add border layer data to printed layer";
    if (layers > 1)
        caption += "s";
    return caption;
}
