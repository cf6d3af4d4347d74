/*
 * Exchanges text files with a CAD program: one request file written here, one reply file read
 * here, both in a folder that only the user can enter. The parse functions turn reply text into
 * layer states, a window, an item or film records and touch no files. CCrossProbeExchange does the
 * file work; its Query writes a request, waits for that file to vanish and then takes the reply.
 * CCrossProbePoll looks for unasked replies on a timer and passes them to an ICrossProbeTarget.
 * Query and the poll both delete a reply once they have read it.
 */
#include "assembly/parts/CrossProbe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "appsvc/LogList.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

namespace {

// The views point into text, which must outlive them. Blank lines are kept, because callers tell
// lines apart by their number: "a\r\n\r\nb" gives "a", "" and "b". A final line break adds no
// further line.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line.substr(0, kCrossProbeMaxLine));
        pos = end + 1;
    }
    return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The text of the next token at pos: the part inside quotes (single or double, backslash
// escapes removed) when it starts with one, else up to white space; cut to the bound.
std::string TakeToken(std::string_view s, std::size_t& pos, std::size_t bound)
{
    while (pos < s.size() && IsBlank(s[pos]))
        ++pos;
    std::string out;
    if (pos < s.size() && (s[pos] == '"' || s[pos] == '\'')) {
        const char quote = s[pos++];
        while (pos < s.size() && s[pos] != quote) {
            if (s[pos] == '\\' && pos + 1 < s.size())
                ++pos;
            // Characters past the bound are dropped but still stepped over, so pos ends behind the
            // whole token and the next one is found at its true start.
            if (out.size() < bound)
                out += s[pos];
            ++pos;
        }
        if (pos < s.size())
            ++pos;
        return out;
    }
    while (pos < s.size() && !IsBlank(s[pos])) {
        if (out.size() < bound)
            out += s[pos];
        ++pos;
    }
    return out;
}

// The quoted texts of a group "( ... )": the group ends at the first closing parenthesis outside
// quotes. False when no group starts at or after pos.
bool TakeGroup(std::string_view s, std::size_t& pos, std::vector<std::string>& fields, std::size_t bound)
{
    fields.clear();
    const std::size_t open = s.find('(', pos);
    if (open == std::string_view::npos)
        return false;
    std::size_t i = open + 1;
    // A parenthesis inside quotes does not end the group, since the inner loop steps over it.
    // Unlike in TakeToken, a backslash is an ordinary character here and single quotes mean
    // nothing.
    while (i < s.size() && s[i] != ')') {
        if (s[i] == '"') {
            std::string field;
            ++i;
            while (i < s.size() && s[i] != '"') {
                if (field.size() < bound)
                    field += s[i];
                ++i;
            }
            if (i < s.size())
                ++i;
            fields.push_back(std::move(field));
        } else {
            ++i;
        }
    }
    // An unclosed group takes the rest of the line; pos then stands at the end, so the next call
    // finds no group and the callers' loops stop.
    pos = i < s.size() ? i + 1 : s.size();
    return true;
}

// Within the int range, truncated toward zero; false for what is no number or lies beyond.
bool TruncatedInt(double v, int& out)
{
    // The limits lie one beyond the int range and are themselves refused, because the fraction is
    // cut afterwards: 2147483647.9 passes and becomes 2147483647. On false, out is not written.
    if (!std::isfinite(v) || v <= -2147483649.0 || v >= 2147483648.0)
        return false;
    out = static_cast<int>(std::trunc(v));
    return true;
}

}  // namespace

std::vector<tagCROSSPROBELAYERSTATE> ParseCrossProbeLayerLine(std::string_view line)
{
    std::vector<tagCROSSPROBELAYERSTATE> out;
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (TakeGroup(line, pos, fields, kCrossProbeMaxLayerText)) {
        if (fields.empty())
            continue;
        tagCROSSPROBELAYERSTATE state;
        state.name = fields[0];
        // A group with a name and no state counts as not visible.
        state.visible = fields.size() > 1 && !fields[1].empty() && fields[1][0] == 'Y';
        out.push_back(std::move(state));
    }
    return out;
}

std::optional<TRct<int>> ParseCrossProbeWindowLine(std::string_view line)
{
    // sscanf needs a terminated string, which a view does not promise.
    const std::string text(line);
    double v[4] = {};
    if (std::sscanf(text.c_str(), " (%lf %lf) (%lf %lf)", &v[0], &v[1], &v[2], &v[3]) != 4)
        return std::nullopt;
    int r[4] = {};
    for (int k = 0; k < 4; ++k)
        if (!TruncatedInt(v[k], r[k]))
            return std::nullopt;
    // Tested after the cut, so "(0.4 0.2) (0.9 0.1)" also counts as no window.
    if (r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0)
        return std::nullopt;
    return TRct<int>(r[0], r[1], r[2], r[3]);
}

void ParseCrossProbeItemLine(std::string_view line, std::string& kind, std::string& name)
{
    std::size_t pos = 0;
    kind = TakeToken(line, pos, kCrossProbeMaxKind);
    name = TakeToken(line, pos, kCrossProbeMaxName);
    // A pin is probed as the part it belongs to: PIN "U7:12" becomes COMPONENT "U7". A name
    // without a colon stays whole, as find then returns npos.
    if (kind == "PIN") {
        name = name.substr(0, name.find(':'));
        kind = "COMPONENT";
    } else if (kind != "COMPONENT" && kind != "NET") {
        kind.clear();
        name.clear();
    }
}

tagCROSSPROBEREPLY ParseCrossProbeReply(std::string_view text)
{
    tagCROSSPROBEREPLY reply;
    const std::vector<std::string_view> lines = SplitLines(text);
    // layers is set whenever a first line exists, even one without groups. The list is then empty
    // but present, and CCrossProbePoll::Tick still hands it to the target.
    if (!lines.empty())
        reply.layers = ParseCrossProbeLayerLine(lines[0]);
    if (lines.size() > 1)
        reply.window = ParseCrossProbeWindowLine(lines[1]);
    if (lines.size() > 2)
        ParseCrossProbeItemLine(lines[2], reply.kind, reply.name);
    return reply;
}

std::vector<std::string> ParseCrossProbeLayers(std::string_view text)
{
    std::vector<std::string> out;
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty())
        return out;
    std::vector<std::string> fields;
    std::size_t pos = 0;
    // The groups come with the subclass first: ("TOP" "ETCH") gives "ETCH/TOP". Groups with fewer
    // than two texts are passed over.
    while (TakeGroup(lines[0], pos, fields, kCrossProbeMaxLayerText))
        if (fields.size() >= 2)
            out.push_back(fields[1] + "/" + fields[0]);
    return out;
}

std::vector<tagCROSSPROBEFILM> ParseCrossProbeFilms(std::string_view text,
                                                    const std::function<bool(const std::string&)>& isDesignLayer)
{
    std::vector<tagCROSSPROBEFILM> out;
    for (std::string_view line : SplitLines(text)) {
        std::vector<std::string> tokens;
        std::size_t pos = 0;
        while (true) {
            const std::size_t open = line.find('"', pos);
            if (open == std::string_view::npos)
                break;
            const std::size_t close = line.find('"', open + 1);
            // A token without its closing quote runs to the end of the line.
            const std::size_t end = close == std::string_view::npos ? line.size() : close;
            tokens.emplace_back(line.substr(open + 1, std::min(end - open - 1, kCrossProbeMaxFilmToken)));
            pos = close == std::string_view::npos ? line.size() : close + 1;
        }
        // A line without a quoted film name is passed over.
        if (tokens.empty())
            continue;
        tagCROSSPROBEFILM film;
        film.name = tokens[0];
        for (std::size_t t = 1; t < tokens.size(); ++t) {
            film.layers.push_back(tokens[t]);
            const std::size_t slash = tokens[t].find('/');
            // The whole part before the slash must be "ETCH". A line "ART01" "ETCH/TOP" "PIN/TOP"
            // gives a film with both layers, renamed "TOP" if isDesignLayer accepts that name; an
            // empty isDesignLayer leaves "ART01".
            if (slash != std::string::npos && tokens[t].compare(0, slash, "ETCH") == 0) {
                const std::string sub = tokens[t].substr(slash + 1);
                if (isDesignLayer && isDesignLayer(sub))
                    film.name = sub;
            }
        }
        out.push_back(std::move(film));
    }
    return out;
}

std::string CrossProbeOptionsText(bool sendOnZoom, bool strictLayerControl)
{
    return CrossProbeCommandText("SendOnZoom", sendOnZoom ? "Yes" : "No") +
        CrossProbeCommandText("StrictLayerControl", strictLayerControl ? "Yes" : "No");
}

std::string CrossProbeCommandText(std::string_view key, std::string_view value)
{
    // The key SendOnZoom with the value Yes gives the line "!" "SendOnZoom" "Yes".
    return "\"!\" \"" + std::string(key) + "\" \"" + std::string(value) + "\"\n";
}

std::string CrossProbeProbeText(const std::vector<tagCROSSPROBELAYERSTATE>& layers, const TRct<int>& window,
                                std::string_view kind, std::string_view name)
{
    std::string out;
    for (const tagCROSSPROBELAYERSTATE& l : layers)
        out += "(\"" + l.name + "\" \"" + (l.visible ? "Yes" : "No") + "\") ";
    out += "\n";
    char box[96];
    // Four ints of up to 11 characters and 8 others make 52 at most, so the buffer cannot cut the
    // line.
    std::snprintf(box, sizeof box, "(%d %d) (%d %d)\n", window.x1, window.y1, window.x2, window.y2);
    out += box;
    out += "\"" + std::string(kind) + "\" \"" + std::string(name) + "\"\n";
    return out;
}

std::string CrossProbeFolder()
{
    const std::string session = SessionFolder();
    if (session.empty())
        return {};
    const std::string folder = JoinPath(session, "cross-probe");
    // A folder left from an earlier run is accepted here, so its kind, owner and mode are checked
    // afterwards. lstat is used because stat would follow a link and describe its target.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    // Ours alone: a folder, not a link, no access for others.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        return {};
    return folder;
}

std::string CCrossProbeExchange::RequestPath() const { return JoinPath(m_folder, kCrossProbeRequestFile); }
std::string CCrossProbeExchange::ReplyPath() const { return JoinPath(m_folder, kCrossProbeReplyFile); }

bool CCrossProbeExchange::WriteRequest(const std::string& text)
{
    std::string error;
    if (m_folder.empty() || !WriteFileAtomically(RequestPath(), text, &error)) {
        AddLogLine("Can't open " + RequestPath(), LOG_WARNING);
        return false;
    }
    return true;
}

std::optional<std::string> CCrossProbeExchange::ReadReply() const
{
    std::ifstream in(ReplyPath(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    char buffer[65536];
    // A reply larger than this is no reply of the CAD side.
    constexpr std::size_t kMaxReply = 16u << 20;
    // The last read usually comes up short and fails, yet has filled part of the buffer; the
    // gcount test keeps those bytes. The read after it yields 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // The size is tested after each block is added, so the text may pass the 16777216 bytes by
        // up to one block. What was read is still returned.
        if (text.size() > kMaxReply) {
            AddLogLine("Cross-probe reply " + ReplyPath() + " exceeds " + std::to_string(kMaxReply) +
                           " bytes; it was read no further.",
                       LOG_WARNING);
            break;
        }
    }
    return text;
}

void CCrossProbeExchange::DeleteReply() { ::unlink(ReplyPath().c_str()); }

// The request file's presence is the signal: Query takes its disappearance to mean that the other
// side has picked it up.
bool CCrossProbeExchange::RequestPending() const { return ::access(RequestPath().c_str(), F_OK) == 0; }

std::optional<std::string> CCrossProbeExchange::Query(std::string_view key, bool showErrors,
                                                      const std::function<void(int ms)>& wait)
{
    if (!WriteRequest(CrossProbeCommandText(key, "All")))
        return std::nullopt;
    // A reply left from earlier would otherwise be taken for the answer to this query.
    DeleteReply();
    const uint64_t start = Clock().Ticks();
    // Ends when the request is gone, after 5 steps, or once 5 * 500 = 2500 ms have passed on the
    // clock, whichever comes first. The clock test matters when single waits run longer than
    // asked.
    for (int step = 0; step < kCrossProbeWaitSteps && RequestPending(); ++step) {
        // The deadline is the clock's: a wait that returns early still counts.
        if (Clock().Ticks() - start >= uint64_t(kCrossProbeWaitStepMs) * kCrossProbeWaitSteps)
            break;
        if (wait)
            wait(kCrossProbeWaitStepMs);
    }
    if (RequestPending()) {
        if (showErrors) {
            ::unlink(RequestPath().c_str());
            AddLogLine("Allegro system not responding.", LOG_WARNING);
        }
        return std::nullopt;
    }
    std::optional<std::string> reply = ReadReply();
    // The request was taken but no reply file can be opened, which is told apart from no response
    // at all.
    if (!reply) {
        if (showErrors)
            AddLogLine("Allegro system not responding correctly.", LOG_WARNING);
        return std::nullopt;
    }
    DeleteReply();
    return reply;
}

ICrossProbeTarget::~ICrossProbeTarget() = default;

void CCrossProbePoll::Start()
{
    m_running = true;
    // Counting from now makes the first look come a full period after the start.
    m_last = Clock().Ticks();
}

void CCrossProbePoll::Stop()
{
    m_running = false;
    // The destructor calls this too, so the target must outlive the poll. Once the slots are
    // cleared, a second call releases nothing. m_layers is kept, so LastLayers still answers after
    // a stop.
    for (int slot : m_slots)
        m_target.ReleaseHighlight(slot);
    m_slots.clear();
}

bool CCrossProbePoll::Tick()
{
    // With m_last at 1000, a tick at 1499 does nothing and one at 1500 acts.
    if (!m_running || Clock().Ticks() - m_last < kPeriodMs)
        return false;
    // Set before the read, so a look that finds no reply also waits a full period for the next.
    m_last = Clock().Ticks();
    std::optional<std::string> text = m_exchange.ReadReply();
    if (!text)
        return false;
    // Deleted before it is acted on, so a later tick does not apply the same probe again.
    m_exchange.DeleteReply();
    const tagCROSSPROBEREPLY reply = ParseCrossProbeReply(*text);
    // Layer states go first, then the window, then the highlight, as ICrossProbeTarget expects.
    if (reply.layers) {
        m_layers = *reply.layers;
        m_target.ApplyLayerStates(m_layers);
    }
    if (reply.window)
        m_target.SetViewWindow(*reply.window);
    int slot = -1;
    if (reply.kind == "COMPONENT")
        slot = m_target.HighlightPart(reply.name);
    else if (reply.kind == "NET")
        slot = m_target.HighlightNet(reply.name);
    // Slot 0 is valid and -1 means nothing was found. A slot already listed is not added again, so
    // Stop releases each one once.
    if (slot >= 0 && std::find(m_slots.begin(), m_slots.end(), slot) == m_slots.end())
        m_slots.push_back(slot);
    return true;
}
