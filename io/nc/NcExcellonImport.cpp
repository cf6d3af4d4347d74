// The Excellon-family program: header, tool definitions, the command table, canned cycles,
// drilled text, and patterns with their step-and-repeat.
#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Exceptions.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcImport.h"
#include "io/nc/NcPatterns.h"
#include "io/ReadLosses.h"
#include "layers/Layer.h"
#include "model/MillItems.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kHeaderKeywords[] = {
    "AFS",  "ATC",  "BLKD",   "CAS",     "CCW",  "CODE", "CP",   "DCTL",  "DEPMOD", "DETECT",
    "DIAP", "DIAM", "DN",     "DTMDIST", "EXDA", "FILE", "FMAT", "FSB",   "HEADER", "HPCK",
    "ICI",  "INCH", "LEADER", "METRIC",  "MODE", "NCSL", "OM48", "OSTOP", "OTCLMP", "PCKPARAM",
    "PF",   "PPR",  "PVS",    "R,",      "RD",   "SBK",  "SG",   "SIXM",  "TBFR",   "TCST",
    "UP",   "VER",  "Z",      "ZA",      "ZC",   "ZS",   "Z+",   "Z-",    "%",      "/"};

bool HasHeaderKeyword(std::string_view line)
{
    // Matches anywhere in the line and with exact case, so a single "Z" or "/" is enough. Import
    // uses it to spot a header that has no M48, ParseHeader to tell whether a line it did not
    // handle still belongs to the header.
    for (const char* k : kHeaderKeywords)
        if (line.find(k) != std::string_view::npos)
            return true;
    return false;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A header comment ";TYPE=PLATED", ";TYPE=NON_PLATED" or ";TYPE=MIXED" (Both): true with the
// usage it gives the tools defined after it; -1 for a value this reader does not know.
bool StatedPlating(std::string_view line, int& usage)
{
    constexpr std::string_view key = ";TYPE=";
    if (!StartsWith(line, key))
        return false;
    // The value has to match exactly once the blanks and carriage return at its end are gone. An
    // unknown one gives -1, which also ends the effect of an earlier statement.
    std::string_view value = line.substr(key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
        value.remove_suffix(1);
    usage = value == "NON_PLATED" ? NC_USAGE_NONPLATED
        : value == "PLATED"       ? NC_USAGE_PLATED
        : value == "MIXED"        ? NC_USAGE_BOTH
                                  : -1;
    return true;
}

// Size from a header comment's text: mils, millimetres or inches.
double CommentSizeInches(std::string_view line, double value)
{
    // For example 35 with MILS gives 0.035 and 0.9 with MM about 0.0354; without either word the
    // value is already in inches.
    if (line.find("MILS") != std::string_view::npos)
        return value / 1000;
    if (line.find("MM") != std::string_view::npos)
        return value / 25.4;
    return value;
}

}  // namespace

// Runs over the data twice: PrescanToolSizes looks at how tool sizes are written and rewinds, then
// each line is read, its first token taken, and the line goes to the header or to Dispatch. A
// command abort ends the reading but keeps the items already added.
void CNCImport::Import()
{
    if (!m_quiet)
        UiPort().ProgressBegin("Loading " + m_name);
    // Lines between two progress steps. Data of 100,000 bytes gives 501, so the bar moves some 200
    // times at most; the 1 added keeps the divisor above zero for short data.
    const std::size_t every = m_data.size() / 200 + 1;
    // Its destructor closes the progress bar also when an exception leaves this method.
    struct ProgressEnd {
        bool on;
        ~ProgressEnd()
        {
            if (on)
                UiPort().ProgressEnd();
        }
    } progressEnd{!m_quiet};
    try {
        PrescanToolSizes();
        m_reported = 0;
        bool first = true;
        std::size_t lines = 0;
        while (ReadLine()) {
            if (!m_quiet && ++lines % every == 0 && !m_data.empty())
                UiPort().ProgressSet(static_cast<int>(m_readPos * 100 / m_data.size()));
            NextToken();
            // A header without M48 starts at the first line with a keyword. That line is itself
            // the first header line, hence RunHeader(false).
            if (m_headerSearch && HasHeaderKeyword(m_line)) {
                m_headerSearch = false;
                RunHeader(false);
            } else {
                Dispatch();
            }
            if (first && m_lineNumber > 0)
                first = false;
        }
        // A rout is built over several lines, so the last one is still pending when the data ends.
        FlushRout();
        // A pattern still open at the end is written out once, or its items would stay on the
        // pattern layer.
        if (m_patternLayer && m_target == m_patternLayer.get()) {
            m_repeat = 1;
            FlushPatternLayer();
            m_patternDepth = 0;
        }
        if (!m_quiet) {
            RenumberToolsAbove99();
            UpdateToolKinds();
            // What was read stays; the log says the rest is missing, and a batch run ends with its
            // own code.
            if (!m_programEnded) {
                AddLogLine("\"" + m_path + "\" ends at line " + std::to_string(m_lineNumber) +
                               " without its end of program code (M30): the rest of the program may be missing.",
                           LOG_WARNING);
                NoteFileReadWithLosses();
            }
            if (!m_batch)
                AddLogLine("Import Complete.", LOG_INFORMATION);
        }
    } catch (const CCommandAbortException& e) {
        // What was read stays on the layer; the rout being built is dropped.
        m_aborted = true;
        m_rout.reset();
        m_routHasVertices = false;
        // Items added after the abort must not land on the pattern layer.
        if (m_patternLayer && m_target == m_patternLayer.get())
            m_target = &m_destination;
        // An abort without a reason ends silently.
        if (e.GetReason()[0] && !m_quiet) {
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
            AddLogLine(e.GetReason(), e.GetLogType());
        }
    }
}

void CNCImport::RunHeader(bool fromM48)
{
    // The M48 line holds no statement, so the header starts on the line after it.
    if (fromM48 && !ReadLine())
        return;
    ParseHeader();
    // The line the header stopped at: skipped when it starts with % or M95, else the first line
    // of the program.
    if (m_line.empty())
        return;
    if (StartsWith(m_line, "%") || StartsWith(m_line, "M95"))
        return;
    // Hands the line back with the token position at its start, so Import reads it again as a
    // program line.
    m_tokPos = m_tokLen = 0;
    ReuseLine();
}

// Takes one statement per line and leaves in m_line the line it stopped at, or nothing when the
// data ran out, which is how RunHeader knows what to do next. The order of the tests matters: the
// keyword test matches nearly anything and has to come last.
void CNCImport::ParseHeader()
{
    bool ended = false;
    do {
        const std::string line = m_line;
        if (StartsWith(line, "M95") || StartsWith(line, "%")) {
            ended = true;
            break;
        }
        if (StartsWith(line, "INCH")) {
            m_metric = false;
            // "INCH,LZ" sets m_padded, "INCH,TZ" clears it, and any other letter leaves it as it
            // was. METRIC, M71 and M72 work the same way with their own offsets.
            if (line.size() >= 6 && line[4] == ',')
                m_padded = line[5] == 'L' ? true : line[5] == 'T' ? false : m_padded;
        } else if (StartsWith(line, "METRIC")) {
            m_metric = true;
            if (line.size() >= 8 && line[6] == ',')
                m_padded = line[7] == 'L' ? true : line[7] == 'T' ? false : m_padded;
        } else if (StartsWith(line, "M71") || StartsWith(line, "M72")) {
            // Units codes are header statements too, also with the zeros after a comma.
            m_metric = line[2] == '1';
            if (line.size() >= 6 && line[3] == ',')
                m_padded = line[4] == 'L' ? true : line[4] == 'T' ? false : m_padded;
        } else if (StartsWith(line, "ICI")) {
            // "ICI,OFF" has F as its sixth character and switches incremental off; "ICI,ON" and
            // anything else after the comma switches it on.
            if (line.size() > 4 && line[3] == ',')
                m_incremental = !(line.size() > 5 && line[5] == 'F');
        } else if (StartsWith(line, "FMAT")) {
            if (line.size() > 5 && line[4] == ',')
                m_format2 = line[5] == '2';
        } else if (line.size() > 1 && line[0] == 'T' && IsAsciiDigit(line[1])) {
            // ParseToolDef works from the current token, so the T and its number have to be taken
            // first.
            m_fresh = true;
            NextToken();
            ParseToolDef();
            // Has to follow ParseToolDef, which sets m_tool to the tool just defined.
            if (m_statedUsage >= 0)
                if (CNCToolTable* table = TargetTable())
                    if (CNCTool* tool = table->FindTool(m_tool))
                        tool->usage = m_statedUsage;
        } else if (StartsWith(line, "CP,")) {
            int index = 0;
            double diameter = 0;
            // "CP,5,0.125" stores 0.0625 under index 5: the table holds radii. The finite test is
            // needed because sscanf also accepts "inf" and "nan".
            if (std::sscanf(line.c_str() + 3, "%d,%lf", &index, &diameter) == 2 && index >= 0 && index < 100 &&
                std::isfinite(diameter)) {
                if (CNCToolTable* table = TargetTable()) {
                    int db = 0;
                    if (ToDbUnitsChecked(diameter / 2, m_metric, 3, db))
                        table->SetCompensation(index, db);
                }
            }
        } else if (StartsWith(line, "R,")) {
            // These rules are accepted without a report and have no effect on the import.
            static constexpr const char* kRules[] = {"C", "D", "H", "T", "CP", "CR"};
            const std::string_view rest = std::string_view(line).substr(2);
            if (std::none_of(std::begin(kRules), std::end(kRules), [&](const char* r) { return rest == r; }))
                Reported(kNcUnrecognized, "Unrecognized command: %s\n", line);
        } else if (int a = 0, b = 0, n = 0; std::sscanf(line.c_str(), "%d/%d%n", &a, &b, &n) == 2 &&
                   static_cast<std::size_t>(n) == line.size()) {
            // "5/12" links tool 12 to tool 5. The %n count makes sure the whole line was used, and
            // a tool not yet defined is passed over.
            if (CNCToolTable* table = TargetTable())
                if (CNCTool* tool = table->FindTool(a))
                    tool->linkTool = b;
        } else if (int usage = -1; StatedPlating(line, usage)) {
            m_statedUsage = usage;
        } else if (StartsWith(line, ";")) {
            // Each comment line with one or more of these words counts once. Hole size comments
            // are taken as tool definitions only while the count is exactly four.
            if (line.find("LEADER") != std::string::npos || line.find("HEADER") != std::string::npos ||
                line.find("CODE") != std::string::npos || line.find("FILE") != std::string::npos)
                ++m_headerComments;
            if (m_headerComments == 4 && line.find("Holesize") != std::string::npos) {
                short number = 0;
                double value = 0;
                bool ok = false;
                if (line.size() > 2 && line[1] == 'T' && IsAsciiDigit(line[2])) {
                    // From ";T01 Holesize 1. = 35.0" this takes tool 1 and size 35.0. Fields with
                    // an asterisk are skipped and not counted, so 2 means both were read.
                    ok = std::sscanf(line.c_str(), ";T%hd %*s %*f = %lf", &number, &value) == 2;
                } else {
                    // The form without a T number, such as "; Holesize 1. = 35.0". It also makes
                    // tools follow by order: the header's end takes the first and each M00 the
                    // next.
                    ok = std::sscanf(line.c_str(), "; %*s %hd. = %lf", &number, &value) == 2;
                    m_sequential = true;
                }
                int size = 0;
                if (ok && number >= 0 && std::isfinite(value) &&
                    ToDbUnitsChecked(CommentSizeInches(line, value), false, 3, size)) {
                    if (CNCTool* tool = DefineTool(number, size != 0, size)) {
                        // "NON_PLATED" contains "PLATED", so it has to be tested first.
                        if (line.find("NON_PLATED") != std::string::npos)
                            tool->usage = NC_USAGE_NONPLATED;
                        else if (line.find("PLATED") != std::string::npos)
                            tool->usage = NC_USAGE_PLATED;
                    }
                }
            }
        } else if (!HasHeaderKeyword(line)) {
            // The first line without any keyword belongs to the program and stays in m_line.
            ended = true;
            break;
        } else {
            Reported(kNcUnrecognized, "Unrecognized command: %s\n", line);
        }
    } while (ReadLine());
    // The data ended inside the header; the empty line tells RunHeader that there is nothing to
    // hand back.
    if (!ended)
        m_line.clear();
    // In a quiet import the format set beforehand wins over whatever the header stated. Otherwise
    // the header's units are written back into the format.
    if (m_quiet) {
        m_metric = m_format.metric != 0;
        m_padded = m_format.zeroSuppression == kZeroTrailing;
        m_incremental = m_format.mode == kModeIncremental;
        m_format2 = m_format.dialect == kNcExcellon2;
    } else {
        m_format.metric = m_metric ? 1 : 0;
    }
    if (m_sequential)
        m_tool = m_nextSequential++;
}

// Looks for one tool line whose C value has a decimal point. A single one is enough for
// ParseToolDef to read every tool size as a plain decimal number instead of a coordinate with
// implied digits. It runs quietly, then restores the flag and rewinds so that Import starts at the
// first line.
void CNCImport::PrescanToolSizes()
{
    const bool quiet = m_quiet;
    m_quiet = true;
    while (ReadLine()) {
        if (!NextToken() || m_letter != 'T')
            continue;
        bool found = false;
        while (NextToken())
            if (m_letter == 'C' && m_numberText.find('.') != std::string::npos) {
                found = true;
                break;
            }
        if (found) {
            m_decimalToolSizes = true;
            break;
        }
    }
    Rewind();
    m_quiet = quiet;
}

// Serves header definitions and tool changes in the program alike. It selects the tool in m_tool,
// then defines it with whatever sizes, feeds and limits follow on the line.
void CNCImport::ParseToolDef()
{
    const std::string_view rest = Rest();
    // T0 or T00 alone selects tool 0 without defining a tool.
    if (m_number == 0 && (rest == "T0" || rest == "T00")) {
        m_tool = 0;
        return;
    }
    std::size_t digits = 0;
    while (digits < m_numberText.size() && digits < 4 && IsAsciiDigit(m_numberText[digits]))
        ++digits;
    int tool = 0;
    for (std::size_t i = 0; i < digits; ++i)
        tool = tool * 10 + (m_numberText[i] - '0');
    // The number of digits decides: T01 is tool 1 without compensation, T012 is tool 12 and leaves
    // the compensation index alone, T0102 is tool 1 with compensation index 2 (102 / 100 and 102 %
    // 100). Digits after the fourth are ignored.
    if (digits == 0 || digits <= 2) {
        m_compIndex = -1;
    } else if (digits == 3) {
        if (tool > 99)
            m_toolsAbove99 = true;
    } else {
        m_compIndex = tool % 100;
        tool /= 100;
    }
    m_tool = tool;
    m_noToolAnswered = false;
    // Nothing follows the number, so the tool is defined without a size.
    if (!NextToken()) {
        DefineTool(tool, false);
        return;
    }
    int size = 0;
    double plunge = 0, retract = 0;
    int speed = 0, maxHits = 0, depth = 0;
    bool zeroSize = false;
    do {
        switch (m_letter) {
        case 'B':
            retract = ParseFeed(m_numberText, true);
            break;
        case 'C':
            if (m_decimalToolSizes) {
                double v = 0;
                char* end = nullptr;
                const std::string t = m_numberText.substr(0, 63);
                v = std::strtod(t.c_str(), &end);
                if (end == t.c_str() || !std::isfinite(v) || !ToDbUnitsChecked(v, m_metric, 3, size))
                    size = 0;
            } else if (!ParseCoord(m_numberText, size)) {
                size = 0;
            }
            // The sign of a size is dropped.
            if (size < 0)
                size = -size;
            if (size == 0)
                zeroSize = true;
            break;
        case 'F':
            plunge = ParseFeed(m_numberText, false);
            break;
        case 'H':
            maxHits = std::max(0, std::atoi(m_numberText.substr(0, 10).c_str()));
            break;
        case 'S': {
            // Short speeds are scaled up by their number of digits: S5, S50, S500 and S5000 all
            // give 50000. From 10000 on the number is taken as it is.
            const long long n = std::max(0, std::atoi(m_numberText.substr(0, 10).c_str()));
            speed = static_cast<int>(std::min<long long>(INT_MAX,
                                                         n <= 9          ? n * 10000
                                                             : n <= 99   ? n * 1000
                                                             : n < 1000  ? n * 100
                                                             : n < 10000 ? n * 10
                                                                         : n));
            break;
        }
        case 'Z':
            if (!ParseCoord(m_numberText, depth))
                depth = 0;
            break;
        default:
            break;
        }
    } while (NextToken());
    // Reported after the loop, so that the rest of the line is still read; the tool is then
    // defined as having no size.
    if (zeroSize) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Tool %d: size of zero is ignored.\n", tool);
        Report(kNcText32, buf);
    }
    DefineTool(tool, size != 0, size, plunge, retract, speed, maxHits, depth);
}

// Acts on the first token of the line, which Import has already taken. The G and M codes set modes
// that later lines of bare coordinates depend on, m_motion above all.
void CNCImport::Dispatch()
{
    if (m_line.empty())
        return;
    const char first = m_line[0];
    // Lines that start with a slash, a semicolon or C are skipped without a report.
    if (first == '/' || first == ';' || first == 'C')
        return;
    // A copy, since handlers may read further lines or cut m_line, while reports have to show the
    // command itself.
    const std::string line = m_line;
    switch (m_letter) {
    case '%':
        FlushRout();
        // A percent sign on the first line starts nothing; on a later line it opens the first
        // pattern.
        if (m_lineNumber > 1) {
            m_patternDepth = 0;
            BeginPattern();
        }
        return;
    // An arc line may leave out X and Y when the end point has not changed; the direction comes
    // from the motion in force.
    case 'A':
    case 'I':
    case 'J':
        RoutArc(m_motion == 3);
        return;
    case 'F':
        m_feed = ParseFeed(m_numberText, false);
        // A rout takes one feed rate, so a new one reaches the current rout only before its first
        // vertex. Later it just waits in m_feed.
        if (m_rout && !m_routHasVertices)
            m_rout->SetFeedRate(m_feed);
        return;
    case 'P':
        Reported(kNcUnimplemented, "Unimplemented command: %s\n", line);
        return;
    case 'R': {
        // The count is kept between 1 and kNcMaxRepeat. In "R5X0100" it becomes 5 and the part
        // from X on is handed back to be read as the next line, which then finds the count in
        // m_repeat.
        int count = m_number;
        if (count > kNcMaxRepeat) {
            AddLogLine("Repeat count " + std::to_string(count) + " limited to " + std::to_string(kNcMaxRepeat) + ".",
                       LOG_WARNING);
            count = kNcMaxRepeat;
        }
        m_repeat = std::max(count, 1);
        if (NextToken())
            ReuseLine();
        else
            m_repeat = std::max(count, 1);
        return;
    }
    case 'T':
        ParseToolDef();
        return;
    case 'X':
    case 'Y':
        // Looked for before the motion is considered, because these codes stand in the middle of
        // the line, after the first coordinates.
        if (line.find("G84") != std::string::npos) {
            DrilledCircle();
        } else if (line.find("G85") != std::string::npos) {
            Slot();
        } else {
            // 0 drills, 1 moves without cutting, 2 routs a line, 3 a clockwise and 4 a
            // counter-clockwise arc. G00 to G03 and G05 set it, and it holds until the next of
            // them.
            switch (m_motion) {
            case 0:
                UpdatePosition();
                AddDrillHits();
                break;
            case 1:
                UpdatePosition();
                break;
            case 2:
                RoutLine();
                break;
            case 3:
                RoutArc(true);
                break;
            case 4:
                RoutArc(false);
                break;
            default:
                break;
            }
        }
        return;
    case 'G':
        switch (m_number) {
        case 0:
            m_motion = 1;
            // A rapid move also ends cutter compensation. The previous position is set to the new
            // one, so nothing later starts from the point before the move.
            m_compSide = 0;
            UpdatePosition();
            m_prevX = m_x, m_prevY = m_y;
            return;
        case 1:
            m_motion = 2;
            RoutLine();
            return;
        case 2:
        case 3:
            m_motion = m_number == 2 ? 3 : 4;
            RoutArc(m_number == 2);
            return;
        case 5:
            m_motion = 0;
            return;
        case 32:
        case 33:
            RoutedCircle(m_number == 32);
            return;
        case 40:
        case 41:
        case 42:
            // G40 gives 0 for no compensation, G41 gives 1 and G42 gives 2.
            m_compSide = m_number - 40;
            return;
        case 81:
        case 82:
            DualInLine();
            return;
        case 20:
        case 21:
            // Takeuchi programs give their units this way.
            if (!m_quiet)
                m_metric = m_number == 21;
            return;
        case 90:
        case 91:
            if (!m_quiet)
                m_incremental = m_number == 91;
            return;
        case 93: {
            long long x = 0, y = 0;
            bool hx = false, hy = false;
            ParseXY(x, y, hx, hy, {});
            // An axis missing from the line goes back to zero, also when an earlier G93 had set
            // it.
            m_zeroX = hx ? x : 0;
            m_zeroY = hy ? y : 0;
            return;
        }
        case 45:
        case 83:
            Reported(kNcUnimplemented, "Unimplemented command: %s\n", line);
            return;
        default:
            Reported(kNcUnrecognized, "Unrecognized command: %s\n", line);
            return;
        }
    case 'M':
        switch (m_number) {
        case 0:
            // Only programs with tools numbered by order change tool at a stop; elsewhere M00 does
            // nothing.
            if (m_sequential)
                m_tool = m_nextSequential++;
            return;
        case 1:
            // The rout has to be closed first to belong to the pattern that ends here.
            FlushRout();
            ++m_patternDepth;
            m_repeat = 1;
            EndOfPattern();
            return;
        case 2:
            // A repeat needs a pattern ended by M01, which raises the depth; without one the line
            // is reported.
            if (m_patternDepth > 0)
                RepeatPattern();
            else
                Reported(kNcUnexpected, "Unexpected data: %s\n", line);
            return;
        case 6:
            FlushRout();
            OptionalStop();
            return;
        case 8:
            FlushRout();
            if (m_patternDepth >= 1)
                FlushPatternLayer();
            else
                Reported(kNcUnexpected, "Unexpected data: %s\n", line);
            // Count and depth start over even when the M08 was unexpected.
            m_repeat = 1;
            m_patternDepth = 0;
            return;
        case 9:
            Reported(kNcUnimplemented, "Unimplemented command: %s\n", line);
            UpdatePosition();
            return;
        case 15:
            m_toolUp = false;
            if (NextToken() && m_letter == 'F')
                m_feed = ParseFeed(m_numberText, false);
            return;
        case 16:
        case 17:
            FlushRout();
            m_toolUp = true;
            return;
        case 25:
            FlushRout();
            m_patternDepth = 0;
            BeginPattern();
            return;
        case 30:
            // Import warns of a cut-off program when this is still unset at the end of the data.
            m_programEnded = true;
            if (m_patternLayer && m_target == m_patternLayer.get()) {
                m_repeat = 1;
                FlushPatternLayer();
                m_patternDepth = 0;
            }
            return;
        case 47:
            FlushRout();
            // The text starts after "M47" and one separator; the minimum keeps a bare "M47" from
            // reaching past its end.
            OperatorMessage(std::string_view(line).substr(std::min<std::size_t>(4, line.size())));
            return;
        case 48:
            // The header is found, so keywords in later program lines must not start another.
            m_headerSearch = false;
            RunHeader(true);
            return;
        case 71:
        case 72:
            if (!m_quiet) {
                m_metric = m_number == 71;
                m_format.metric = m_metric ? 1 : 0;
            }
            return;
        case 95:
            Reported(kNcUnexpected, "Unexpected data: %s\n", line);
            return;
        case 97:
        case 98:
            DrilledText(m_number == 98);
            return;
        case 81:
        case 99:
            Reported(kNcUnimplemented, "Unimplemented command: %s\n", line);
            return;
        default:
            Reported(kNcUnrecognized, "Unrecognized command: %s\n", line);
            return;
        }
    default:
        Reported(kNcUnrecognized, "Unrecognized command: %s\n", line);
        return;
    }
}

// Drills a dual in-line package. The two lines after the command give opposite corners; the pins
// run along the longer side in two rows, one through each corner.
void CNCImport::DualInLine()
{
    // Code and line number are noted now, because reading the corner lines changes both.
    const char* code = m_number == 81 ? "G81" : "G82";
    const int gLine = m_lineNumber;
    // The pitch used when the command gives no X value or one that does not parse.
    long long pitch = 254000;
    const std::size_t px = Rest().find('X');
    if (px != std::string_view::npos) {
        int v = 0;
        if (ParseCoord(NcUpToLetter(Rest().substr(px + 1)), v))
            pitch = std::llround(v * (m_scaling ? m_scaleX : 1.0));
    }
    long long corner[2][2];
    // The corner lines are read before the pitch is checked, so that after a bad pitch they are
    // not left over as drill positions. If the data ends here, nothing is drilled.
    for (auto& c : corner) {
        if (!ReadLine())
            return;
        UpdatePositionFrom(m_line);
        c[0] = m_x, c[1] = m_y;
    }
    if (pitch <= 0) {
        // No pins without a pitch (the count would divide by it).
        char buf[96];
        std::snprintf(buf, sizeof buf, "Invalid %s command at line %d: %s.\n", code, gLine, "Pitch");
        Report(kNcText16, buf);
        return;
    }
    CheckNoTool();
    const long long x1 = corner[0][0], y1 = corner[0][1], x2 = corner[1][0], y2 = corner[1][1];
    const long long dx = std::llabs(x1 - x2), dy = std::llabs(y1 - y2);
    auto hit = [&](long long x, long long y) { AfterAdd(AddDrillAt(*m_target, Shifted(x, y), m_tool)); };
    // With equal sides there is no longer one to put the pins along, so just the two corners are
    // drilled.
    if (dx == dy) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Invalid %s command at line %d: %s.\n", code, gLine, "Square Package");
        Report(kNcText16, buf);
        hit(x1, y1);
        hit(x2, y2);
        return;
    }
    // Sides of 700 and 300 with a pitch of 100 give 700 / 100 + 1 = 8 pins a row, 16 holes in all.
    // A remainder is dropped, so no pin lies beyond the second corner.
    long long count = std::max(dx, dy) / pitch + 1;
    if (count > kNcMaxRepeat) {
        AddLogLine(std::string(code) + " pin count limited to " + std::to_string(kNcMaxRepeat) + ".", LOG_WARNING);
        count = kNcMaxRepeat;
    }
    for (long long k = 0; k < count; ++k) {
        if (dx > dy) {
            // Counts from the first corner towards the second, whichever way that lies.
            const long long x = x1 + (x2 > x1 ? k : -k) * pitch;
            hit(x, y1);
            hit(x, y2);
        } else {
            const long long y = y1 + (y2 > y1 ? k : -k) * pitch;
            hit(x1, y);
            hit(x2, y);
        }
    }
}

void CNCImport::RoutedCircle(bool clockwise)
{
    FlushRout();
    UpdatePosition();
    // The radius is modal: without an A value the one from the last circle is used again. Its sign
    // is dropped and it is scaled like the coordinates.
    const std::size_t pa = Rest().find('A');
    if (pa != std::string_view::npos) {
        int v = 0;
        if (ParseCoord(NcUpToLetter(Rest().substr(pa + 1)), v))
            m_radius = static_cast<int>(
                std::clamp<long long>(std::llround(std::fabs(v * (m_scaling ? m_scaleX : 1.0))), 0, INT_MAX));
    }
    AddMillCircle(clockwise, true, m_x, m_y, m_radius);
}

// The coordinates before G84 are the centre, the X value after it is the diameter. Without that X
// the position has moved but nothing is drilled.
void CNCImport::DrilledCircle()
{
    const std::string line = m_line;
    const std::size_t g = line.find("G84");
    UpdatePositionFrom(std::string_view(line).substr(0, g));
    const std::size_t px = line.find('X', g);
    if (px == std::string::npos)
        return;
    const std::string_view text = NcUpToLetter(std::string_view(line).substr(px + 1));
    long long diameter = 0;
    // With the option set, the diameter is read as a coordinate in the file's format. Otherwise it
    // is a whole number times a fixed factor: 250 gives 25000 in a metric file and 635000 in an
    // inch file.
    if (ProfileGetInt("Drill Import Format", "G84 Diameter in Import Units", 0) != 0) {
        int v = 0;
        if (!ParseCoord(text, v))
            return;
        diameter = v;
    } else {
        std::string t(text.substr(0, 12));
        diameter = static_cast<long long>(std::atoll(t.c_str())) * (m_metric ? 100 : 2540);
    }
    if (m_scaling)
        diameter = std::llround(diameter * m_scaleX);
    diameter = std::clamp<long long>(diameter, 0, INT_MAX);
    CheckNoTool();
    const long long toolSize = m_target->GetNCToolSize(m_tool);
    // A circle this small is reported and drilled as one plain hole at its centre. With a tool
    // size of 100, a diameter of 150 gives the single hole and 200 a circle of radius 100.
    if (diameter < 2 * toolSize) {
        Reported(kNcInvalidG84, "Invalid G84: diam < 2 * tool diam: %s\n", line);
        AfterAdd(AddDrillAt(*m_target, Shifted(m_x, m_y), m_tool));
    } else {
        AfterAdd(m_target->AddDrilledCircle(Shifted(m_x, m_y), static_cast<int>(diameter / 2), m_tool, PlatingRequest(),
                                            m_itemFlags, 0, 0, false));
    }
}

// Splits the line at G85: "X100Y100G85X500Y100" starts the slot at the first pair and ends it at
// the second, which stays the current position.
void CNCImport::Slot()
{
    const std::string line = m_line;
    const std::size_t g = line.find("G85");
    UpdatePositionFrom(std::string_view(line).substr(0, g));
    const long long sx = m_x, sy = m_y;
    // Leaves only the second pair in the line. The token position counted from the old start, so
    // it has to go back to zero.
    m_line = line.substr(g);
    m_tokPos = m_tokLen = 0;
    UpdatePositionFrom(m_line);
    AddSlotHits(sx, sy);
}

void CNCImport::DrilledText(bool vertical)
{
    // Copied before the next ReadLine replaces m_line. The text starts after the code and one
    // separator, so "M97,ABC" gives "ABC".
    const std::string text(std::string_view(m_line).substr(std::min<std::size_t>(4, m_line.size())));
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
        trimmed.pop_back();
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
        trimmed.erase(0, 1);
    // The text's position is on the line after it; if the data ends first, no text is added.
    if (!ReadLine())
        return;
    UpdatePositionFrom(m_line);
    CheckNoTool();
    AfterAdd(m_target->AddDrilledText(Shifted(m_x, m_y), trimmed.c_str(), vertical, m_tool, PlatingRequest(),
                                      m_itemFlags, 0, 0, false));
}
