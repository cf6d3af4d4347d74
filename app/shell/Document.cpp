/*
 * Opens files into the design and looks after the design's name in the shared design environment.
 * OpenDocument() sets the name and the loaded flag, which also decide how the next file is
 * treated. The naming functions all take their extension from DesignExtension(), so they agree on
 * it.
 */
#include "app/shell/Document.h"

#include <algorithm>
#include <cctype>

#include "app/Env.h"
#include "app/LogList.h"
#include "app/Messages.h"
#include "app/Options.h"
#include "io/FormatRegistry.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"

namespace {

// 2540000 units to the inch makes one unit 10 nm, and the limit 91,440,000 units.
constexpr long long kThirtySixInches = 36LL * 2540000;

std::string Lower(std::string s)
{
    // The unsigned char matters: tolower() is undefined for negative values, which plain char can
    // give for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

std::string DesignExtension()
{
    // Takes the first entry of the list: ".prdx;.abc" gives "prdx". A list that is empty or holds
    // separators alone falls back to "prdx".
    const std::string& list = GetDesignEnv().Extensions.Lists[kExtDesign];
    const size_t start = list.find_first_not_of(";:,. ");
    if (start == std::string::npos)
        return "prdx";
    const size_t end = list.find_first_of(";:,. ", start);
    return list.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

DocumentOpen OpenDocument(const std::string& path, CLayerTable& design)
{
    // Read before the file is opened, so it tells whether a design was there already.
    const bool hadDesign = GetDesignEnv().DesignLoaded != 0;
    const OpenResult r = FileFormats().OpenWithFirstMatch(path, design, kDocumentRefusal);
    if (r.status == OpenStatus::Refused || r.status == OpenStatus::NoFormats) {
        ReportError(std::string(kDocumentRefusal) + "\"" + path + "\"", -3);
        return DocumentOpen::Refused;
    }
    if (!r) {
        if (!r.message.empty())
            AddLogLine(r.message, LOG_ERROR);
        return DocumentOpen::Failed;
    }
    const bool gerber = r.reader && Lower(std::string(r.reader->Name())).find("gerber") != std::string::npos;
    // A Gerber file opened over a loaded design becomes part of it, and the design keeps its name.
    if (gerber && hadDesign)
        return DocumentOpen::AddedLayer;
    GetDesignEnv().DesignName = path;
    GetDesignEnv().DesignLoaded = 1;
    return DocumentOpen::Opened;
}

std::string MakeUniqueDesignPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cuts at the first dot, not the last: with the extension "prdx", "/jobs/board.v2.gbr" gives
    // "/jobs/board.prdx", then "/jobs/board(2).prdx" if that exists. A leading dot is kept as part
    // of the name.
    const size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    const std::string ext = DesignExtension();
    std::string candidate = folder + "/" + name + "." + ext;
    // Bounded: a folder cannot hold more files than this many candidates.
    for (int n = 2; FileExists(candidate) && n < 1000000; ++n)
        candidate = folder + "/" + name + "(" + std::to_string(n) + ")." + ext;
    return candidate;
}

bool IsUntitledDesign()
{
    const std::string path = Lower(GetDesignEnv().DesignName);
    return !path.empty() && path.find("untitled." + Lower(DesignExtension())) != std::string::npos;
}

void SetDesignName(const std::string& name)
{
    std::string n = name.empty() ? "untitled" : name;
    const size_t slash = n.find_last_of('/');
    // Looks for a dot after the last slash, so "/a.b/board" still gets an extension. An empty name
    // becomes "untitled" plus the extension.
    if (n.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        n += "." + DesignExtension();
    GetDesignEnv().DesignName = n;
}

bool CheckLayerExtents(CLayerTable& design)
{
    if (GetDesignEnv().MacroRunning || (Options().optionWord & kOptionNoExtentsWarning))
        return false;
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* layer = design.GetLayer(i);
        if (!layer || layer->IsEmpty(true))
            continue;
        const TRct<int> e = layer->GetExtents(false);
        // Reversed corners mean the layer has no usable extents.
        if (e.x1 > e.x2 || e.y1 > e.y2)
            continue;
        // Widened before subtracting, as the difference of two int coordinates can overflow an
        // int.
        const long long w = static_cast<long long>(e.x2) - e.x1, h = static_cast<long long>(e.y2) - e.y1;
        // Exactly 36 inches still passes. The first layer over the limit ends the check, so the
        // message comes once.
        if (w > kThirtySixInches || h > kThirtySixInches) {
            ReportError("The extents of one or more layers exceed 36 inches.\nPlease double check the 'm.n' format "
                        "setting and re-load if necessary.",
                        -3);
            return true;
        }
    }
    return false;
}
