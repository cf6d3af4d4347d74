// The NC readers as the format registry sees them: the sniff of a drill or rout program's first
// bytes and the read onto the design's first free layer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "io/FormatReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/Sniffer.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "io/nc/NcFormats.h"
#include "io/nc/NcImport.h"
#include "platform/UiPort.h"

namespace {

std::string_view FirstLine(std::string_view head)
{
    while (!head.empty() &&
           (head.front() == '\r' || head.front() == '\n' || head.front() == ' ' || head.front() == '\t'))
        head.remove_prefix(1);
    const std::size_t end = head.find_first_of("\r\n");
    return head.substr(0, end);
}

// Digits that the sniffer guessed from the coordinates alone: of the readings a power of ten
// apart, the one whose holes fall on the design's other layers is taken, the largest of them
// when several do; without other layers, or when none fits, the guess stays.
void PreferDesignExtents(const CLayerTable& design, const CLayer& self, tagFILEFORMAT& f)
{
    if (!f.HasFlag(kFmtDigitsGuessed))
        return;
    f.SetFlag(kFmtDigitsGuessed, false);
    bool any = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* layer = design.GetLayer(n);
        if (!layer || layer == &self || !layer->HasStorage() || layer->IsEmpty(true) || layer->extents.IsEmpty())
            continue;
        const TRct<int>& e = layer->extents;
        if (!any) {
            x1 = e.x1, y1 = e.y1, x2 = e.x2, y2 = e.y2;
            any = true;
        } else {
            x1 = std::min<double>(x1, e.x1), y1 = std::min<double>(y1, e.y1);
            x2 = std::max<double>(x2, e.x2), y2 = std::max<double>(y2, e.y2);
        }
    }
    const std::array<int, 4> drill = f.fileExtents;
    if (!any || drill[1] < drill[0] || drill[3] < drill[2])
        return;
    // A tenth of an inch of slack around the board for holes on its outline.
    const double slack = 254000 + 0.02 * std::max(x2 - x1, y2 - y1);
    int best = 99;
    for (int shift = -3; shift <= 3; ++shift) {
        const int n = f.decimalDigits + shift, m = f.integerDigits - shift;
        if (n < 0 || n > kMaxFormatDigits || m < 0 || m > kMaxFormatDigits)
            continue;
        const double scale = std::pow(10.0, -shift);
        const double dx1 = drill[0] * scale, dx2 = drill[1] * scale, dy1 = drill[2] * scale, dy2 = drill[3] * scale;
        const bool inside = dx1 >= x1 - slack && dx2 <= x2 + slack && dy1 >= y1 - slack && dy2 <= y2 + slack;
        // Of the readings inside the board, the largest: the smallest shift of decimals.
        if (inside && (best == 99 || shift < best))
            best = shift;
    }
    if (best == 99 || best == 0)
        return;
    f.decimalDigits += best;
    f.integerDigits -= best;
    AddLogLine("Coordinate format of the drill file taken as " + std::to_string(f.integerDigits) + "." +
                   std::to_string(f.decimalDigits) + ", which places its holes on the design's other layers.",
               LOG_INFORMATION);
}

class CNcFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "NC Drill"; }
    std::vector<std::string> Extensions() const override
    {
        return {"drl", "drd", "xln", "exc", "nc", "ncd", "tap", "txt", "rou", "rte", "drill"};
    }
    SniffResult Sniff(const FileProbe& file) const override { return SniffNcProgram(file.head, file.isFolder); }
    bool Read(const FileProbe& file, CLayerTable& design) override;
};

bool CNcFormatReader::Read(const FileProbe& file, CLayerTable& design)
{
    CLayer* layer = design.GetFreeLayer(true);
    if (!layer) {
        AddLogLine("Layer Table is full.", LOG_WARNING);
        return false;
    }
    if (!layer->HasStorage())
        layer->Init(false);
    layer->SetFile(file.path.c_str());
    const std::size_t slash = file.path.find_last_of('/');
    layer->SetLyrName(file.path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    std::unique_ptr<tagFILEFORMAT> sniffed = SniffFileFormat(file.path, kFormatKindDrill, false, nullptr);
    const bool drill = sniffed && sniffed->kind == kFormatKindDrill;
    layer->importFormat = CloneReaderFormat(drill ? *sniffed : EnvFormats().Input(kFormatKindDrill));
    if (drill)
        PreferDesignExtents(design, *layer, *layer->importFormat);
    // Digits the sniffer could not settle are the saved input format's.
    if (drill && (sniffed->HasFlag(kFmtNotDetermined) || layer->importFormat->decimalDigits == 0)) {
        layer->importFormat->integerDigits = EnvFormats().Input(kFormatKindDrill).integerDigits;
        layer->importFormat->decimalDigits = EnvFormats().Input(kFormatKindDrill).decimalDigits;
    }
    const std::string_view first = FirstLine(file.head);
    if (first.starts_with("%1000") || first.starts_with("%1002"))
        layer->importFormat->dialect = kNcSiebMeyer1000;
    else if (first.starts_with("%3000") || first.starts_with("%5000"))
        layer->importFormat->dialect = kNcSiebMeyer3000;
    else if (layer->importFormat->dialect < kNcExcellon || layer->importFormat->dialect > kNcTakeuchi)
        layer->importFormat->dialect = kNcExcellon2;
    // A read that stopped before the end of the program is a failed read; so is one that gave
    // not a single hole or path (every line refused, or none there), which Import NC says too.
    try {
        const int64_t before = layer->GetSlotCount();
        if (!ImportNCFile(file.path, *layer, *layer->importFormat, false, nullptr, false, false))
            return false;
        if (layer->HasStorage() && layer->GetSlotCount() > before)
            return true;
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "No items were read from " + file.path + ".");
        return false;
    } catch (const CCommandAbortException& e) {
        if (e.GetReason()[0]) {
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
            AddLogLine(e.GetReason(), e.GetLogType());
        }
    }
    return false;
}

// The layer of the request: its number in the design, else the first free one.
CLayer* RequestLayer(const FileProbe& file, CLayerTable& design)
{
    if (file.layer >= 0)
        return design.IsValidLayer(file.layer, false) ? design.GetLayer(file.layer) : nullptr;
    CLayer* layer = design.GetFreeLayer(true);
    if (layer && !layer->HasStorage())
        layer->Init(false);
    return layer;
}

class CNcLayerFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "NC Layer"; }
    std::vector<std::string> Extensions() const override { return CNcFormatReader().Extensions(); }
    ReadKind Kind() const override { return ReadKind::Layers; }
    SniffResult Sniff(const FileProbe& file) const override { return SniffNcProgram(file.head, file.isFolder); }
    bool Read(const FileProbe& file, CLayerTable& design) override;
};

bool CNcLayerFormatReader::Read(const FileProbe& file, CLayerTable& design)
{
    const auto* own = FormatOptionsAs<CNcLayerReadOptions>(file.options);
    CLayer* layer = RequestLayer(file, design);
    if (!layer) {
        AddLogLine("Layer Table is full.", LOG_WARNING);
        return false;
    }
    tagFILEFORMAT& format = own && own->format ? *own->format : EnvFormats().Input(kFormatKindDrill);
    CNCToolTable* tools = own ? own->toolTable : nullptr;
    const bool batch = own && own->batch;
    bool read = false;
    try {
        read = ImportNCFile(file.path, *layer, format, false, tools, batch, false,
                            own ? own->options : tagNCIMPORTOPTIONS{});
    } catch (const CCommandAbortException& e) {
        if (e.GetReason()[0]) {
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
            AddLogLine(e.GetReason(), e.GetLogType());
        }
    } catch (const CMacroErrorException&) {
        throw;
    } catch (...) {
        if (!own || !own->callerCleansUp)
            throw;
        own->thrown = std::current_exception();
    }
    if (own && own->callerCleansUp) {
        own->read = read;
        return true;
    }
    return read;
}

}  // namespace

SniffResult SniffNcProgram(std::string_view head, bool isFolder)
{
    if (isFolder || head.empty())
        return SniffResult::No;
    if (head.find('\0') != std::string_view::npos)
        return SniffResult::No;
    const std::string_view first = FirstLine(head);
    if (first.starts_with("M48") || first.starts_with("%1000") || first.starts_with("%1002") ||
        first.starts_with("%3000") || first.starts_with("%5000"))
        return SniffResult::Sure;
    if (head.find('*') != std::string_view::npos || head.find("%FS") != std::string_view::npos)
        return SniffResult::No;
    // A tool selection and a coordinate at the start of lines.
    bool tool = false, coord = false;
    for (std::size_t i = 0; i + 1 < head.size(); ++i) {
        if (i != 0 && head[i - 1] != '\n' && head[i - 1] != '\r')
            continue;
        const char c = head[i], d = head[i + 1];
        if (c == 'T' && d >= '0' && d <= '9')
            tool = true;
        if ((c == 'X' || c == 'Y') && ((d >= '0' && d <= '9') || d == '-' || d == '+' || d == '.'))
            coord = true;
    }
    return tool && coord ? SniffResult::Maybe : SniffResult::No;
}

std::unique_ptr<IFormatReader> MakeNcFormatReader() { return std::make_unique<CNcFormatReader>(); }

std::unique_ptr<IFormatReader> MakeNcLayerFormatReader() { return std::make_unique<CNcLayerFormatReader>(); }
