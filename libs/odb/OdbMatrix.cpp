/*
 * Reads a job's matrix into lists of steps and layers, then gathers for each wanted step its
 * header, layer features, profile and netlist data and has it emitted into a domain. ReadMatrix
 * must run before ReadSteps, which walks those lists and calls itself for the steps that a panel
 * repeats. The handedOver flag stops a step from being read twice and marks that its domain has
 * left the parser's ownership. Files of a step are stored by layer row, so a layer's row must stay
 * equal to its place in the list.
 */
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/OdbText.h"

#include <strings.h>

#include <cstring>
#include <set>
#include <string_view>

#include "core/Log.h"
#include "core/Session.h"
#include "core/SideWords.h"
#include "libs/odb/OdbEda.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbFont.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbPadstacks.h"
#include "libs/odb/OdbSymbols.h"
#include "libs/odb/OdbTools.h"
#include "platform/Paths.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"

namespace quenby {

namespace {

// Unknown layer fields are reported once per name for the run.
std::set<std::string>& ReportedLayerFields()
{
    static CSessionValue<std::set<std::string>> v(SessionTier::Domain, "odb.reportedLayerFields");
    return *v;
}

bool IsNoCase(STRID a, const char* text)
{
    // An id without text matches nothing, so callers need not test for a missing name first.
    const char* s = StringPtr(a);
    return s && strcasecmp(s, text) == 0;
}

// The name read is one that may become part of a path.
bool CheckPathName(COdbFileParser& p, STRID name)
{
    // Step and layer names become folders below "steps/", so a slash or ".." in one would lead to
    // another place than the step's or layer's own folder. A missing name is refused too.
    if (IsSafeJobName(StringPtr(name)))
        return true;
    p.ParseError("Name is not usable as a file name.");
    return false;
}

// A record's NAME value. Some writers put blanks in it ("DIMENSIONS BOTTOM"): then the name is
// the rest of the line, not its first word, so that two such layers stay apart.
bool ReadRecordName(COdbFileParser& p, STRID& out)
{
    // Leading blanks are passed first, so that start points at the name's first character and the
    // rest of the line can be taken from there.
    while (p.GetCursor() && (*p.GetCursor() == ' ' || *p.GetCursor() == '\t'))
        p.SetCursor(p.GetCursor() + 1);
    const char* start = p.GetCursor();
    if (!p.GetWord(out, false, pxdb::VarType::Str))
        return false;
    // Nothing follows the first word, so that word is already the whole name.
    if (!start || !p.TokenAvail())
        return true;
    // For "DIMENSIONS BOTTOM" with blanks after it, GetWord gave just "DIMENSIONS"; the view runs
    // from start to the line's end and loses only the trailing blanks.
    std::string_view rest(start);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    out = StringId(std::string(rest));
    // The current token is replaced as well, so that it holds the full name and not the first
    // word.
    p.SetToken(pxdb::VARIABLE::Str(out));
    // Moves to the terminating zero: the words after the first belong to the name and must not be
    // read again.
    p.SetCursor(start + std::strlen(start));
    return true;
}

}  // namespace

void SetOdbHostFormat(pxdb::CPcbDomain* domain)
{
    // A host info that is there already is kept and only its format is set.
    if (!domain->GetHostInfo())
        domain->SetHostInfo(new pxdb::CHostInfo);
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(HOST_FORMAT_ODB);
    domain->GetHostInfo()->Do(pxdb::DoAction::Set, pxdb::PropId::HostFormat, v);
}

// The EDA parser was given a pointer to this step, so it goes first, while the step's other
// members still exist.
CMatrixStep::~CMatrixStep()
{
    eda.reset();
    layerFiles.clear();
    header.reset();
    // After ReadSteps has put the domain into the caller's list, deleting it here would leave a
    // dangling pointer in that list.
    if (!handedOver)
        delete domain;
}

// Reads one block up to its closing brace. It fails only on a missing opening brace or at the end
// of the file; a bad field is reported and the next line is read.
bool CStepRepeat::Read(COdbFileParser& p)
{
    if (!p.ExpectLCURLY())
        return false;
    bool haveName = false;
    for (;;) {
        const LineStatus ls = p.ReadLine();
        if (ls == LS_EOF) {
            p.ParseError("Expected end-of-record '}' not found.");
            return false;
        }
        if (ls == LS_CLOSE)
            return true;
        STRID field = 0;
        if (!p.GetFieldName(field))
            continue;
        if (Is(field, "NAME")) {
            if (haveName)
                p.ParseError("NAME field already specified in STEP_REPEAT block.");
            haveName = true;
            STRID n = 0;
            if (p.GetWord(n, false, pxdb::VarType::Str))
                name = n;
        } else if (Is(field, "X")) {
            p.GetSize(x);
        } else if (Is(field, "Y")) {
            p.GetSize(y);
        } else if (Is(field, "DX")) {
            p.GetSize(dx);
        } else if (Is(field, "DY")) {
            p.GetSize(dy);
        } else if (Is(field, "NX")) {
            p.GetInteger(nx);
        } else if (Is(field, "NY")) {
            p.GetInteger(ny);
        } else if (Is(field, "ANGLE")) {
            p.GetAngle(angle);
        } else if (Is(field, "FLIP") || Is(field, "MIRROR")) {
            STRID w = 0;
            // Only YES, in upper or lower case, turns the setting on; another word turns it off.
            if (p.GetWord(w))
                (Is(field, "FLIP") ? flip : mirror) = IsNoCase(w, "YES");
        } else if (Is(field, "ID")) {
        } else {
            p.ParseError("Syntax error. Unrecognized field in matrix step.");
        }
    }
}

bool CStepHdr::ReadFrom(COdbFileParser& p)
{
    bool result = true;
    while (p.ReadLine() != LS_EOF) {
        // Tested once per line against the whole job's count, so errors from files read earlier
        // also bring the reading nearer to its end.
        if (m_manager->errorCount >= COdbManager::MAX_ERRORS) {
            p.ShowError("Massive errors. Translation aborted.", false);
            return false;
        }
        STRID field = 0;
        if (!p.GetFieldName(field))
            continue;
        const char* f = Text(field);
        if (Is(field, "UNITS")) {
            STRID w = 0;
            // A unit word other than MM counts as inches.
            if (p.GetWord(w))
                p.SetUnits(Is(w, "MM") ? FU_MM : FU_INCH);
        } else if (Is(field, "STEP-REPEAT")) {
            auto sr = std::make_unique<CStepRepeat>();
            result = sr->Read(p);
            if (result)
                repeats.push_back(std::move(sr));
        } else if (Is(field, "X_DATUM")) {
            p.GetSize(xDatum);
        } else if (Is(field, "Y_DATUM")) {
            p.GetSize(yDatum);
        } else if (Is(field, "X_ORIGIN")) {
            p.GetSize(xOrigin);
        } else if (Is(field, "Y_ORIGIN")) {
            p.GetSize(yOrigin);
        } else if (Is(field, "TOP_ACTIVE")) {
            p.GetSize(topActive);
        } else if (Is(field, "BOTTOM_ACTIVE")) {
            p.GetSize(bottomActive);
        } else if (Is(field, "RIGHT_ACTIVE")) {
            p.GetSize(rightActive);
        } else if (Is(field, "LEFT_ACTIVE")) {
            p.GetSize(leftActive);
        } else if (Is(field, "ID") || std::string_view(f).rfind("ONLINE_", 0) == 0 || Is(field, "AFFECTING_BOM") ||
                   Is(field, "AFFECTING_BOM_CHANGED")) {
        } else {
            p.ParseError("Syntax error. Unrecognized field in STEPHDR.", true);
        }
    }
    return result;
}

bool CStepHdr::Read(CMatrixStep& step)
{
    COdbFileParser p(m_manager);
    const std::string path = m_manager->JobPath(std::string("steps/") + Text(step.name) + "/stephdr");
    // A step without a stephdr file is no failure: the header keeps its initial values and has no
    // repeats.
    if (!p.OpenFile(path.c_str(), false))
        return true;
    return ReadFrom(p);
}

COdbMatrixParser::COdbMatrixParser(COdbManager* manager, bool createComponents)
    : COdbFileParser(manager), m_createComponents(createComponents), m_build(std::make_unique<OdbBuildLists>())
{}

COdbMatrixParser::~COdbMatrixParser() = default;

// Reads the records in file order, then goes over the finished layer list to give sides, which
// depend on where a layer stands among the signal layers.
bool COdbMatrixParser::ReadMatrix(bool& componentFiles)
{
    COdbManager* m = GetManager();
    while (ReadLine() != LS_EOF) {
        if (m->errorCount >= COdbManager::MAX_ERRORS) {
            ShowError("Massive errors. Translation aborted.", false);
            return false;
        }
        STRID w = 0;
        if (!GetWord(w, true)) {
            ParseError("Lex error.");
            continue;
        }
        // Records report their own errors, so their results are not needed here and a bad record
        // does not keep the next from being read. Lines that start with other words are passed
        // over.
        if (Is(w, "STEP"))
            ReadStepRecord();
        else if (Is(w, "LAYER"))
            ReadLayerRecord(componentFiles);
    }
    // The last signal layer is known only after the whole file is read, so this can't be done
    // while a layer record is parsed.
    CMatrixLayer* first = nullptr;
    CMatrixLayer* last = nullptr;
    int count = 0;
    for (auto& l : m_layers)
        if (l->type == LT_SIGNAL) {
            if (!first)
                first = l.get();
            last = l.get();
            ++count;
        }
    if (first)
        first->side = SIDE_TOP;
    // With a single signal layer first and last are the same, and it has to stay top. With four,
    // the first becomes top, the fourth bottom, and the two between are left alone.
    if (count >= 2)
        last->side = SIDE_BOTTOM;
    // A mask, paste or silk layer takes its side from a side word of its name. A name with words of
    // both sides (a board named "arena_top" gives its bottom mask "arena_top-b_mask") says none:
    // its place decides, before the first signal layer top, after the last one bottom.
    bool beforeFirst = true, afterLast = false;
    // beforeFirst holds for layers above the first signal layer, afterLast for those below the
    // last; layers between them get no side here. Without a signal layer both flags keep their
    // starting values, and no side is given at all.
    for (auto& l : m_layers) {
        if (l.get() == first)
            beforeFirst = false;
        const bool sided = l->type == LT_SOLDER_MASK || l->type == LT_SOLDER_PASTE || l->type == LT_SILK_SCREEN;
        if (sided && l->side == SIDE_NONE && l->name && NameHoldsBothSides(Text(l->name))) {
            if (first && beforeFirst)
                l->side = SIDE_TOP;
            else if (afterLast)
                l->side = SIDE_BOTTOM;
        }
        if (l.get() == last)
            afterLast = true;
    }
    return true;
}

// Appends the layer even when a field is missing or its name is taken, and tells of it by
// returning false. Only a missing opening brace or the end of the file drops the record.
bool COdbMatrixParser::ReadLayerRecord(bool& componentFiles)
{
    if (!ExpectLCURLY())
        return false;
    auto layer = std::make_unique<CMatrixLayer>();
    bool haveRow = false, haveName = false, haveContext = false, haveType = false, haveOld = false,
         havePolarity = false, haveStart = false, haveEnd = false, positive = false;
    int rowValue = 0;
    int nameLine = 0;
    for (;;) {
        const LineStatus ls = ReadLine();
        if (ls == LS_EOF) {
            ParseError("Expected end-of-record '}' not found.");
            return false;
        }
        if (ls == LS_CLOSE)
            break;
        STRID field = 0;
        if (!GetFieldName(field))
            continue;
        STRID v = 0;
        if (Is(field, "ROW")) {
            if (haveRow)
                ParseError("ROW field already specified in matrix layer.");
            haveRow = true;
            GetInteger(rowValue);
        } else if (Is(field, "NAME")) {
            if (haveName)
                ParseError("NAME field already specified in matrix layer.");
            haveName = true;
            nameLine = GetLineNumber();
            // A name that can't be part of a path is not stored, so the record is also reported
            // below as having no valid name.
            if (ReadRecordName(*this, v) && CheckPathName(*this, v))
                layer->name = v;
        } else if (Is(field, "CONTEXT")) {
            if (haveContext)
                ParseError("CONTEXT field already specified in matrix layer.");
            haveContext = true;
            if (GetWord(v)) {
                if (Is(v, "BOARD"))
                    layer->boardContext = true;
                else if (Is(v, "MISC"))
                    layer->boardContext = false;
                else
                    ParseError("Illegal CONTEXT field value in matrix layer.");
            }
        } else if (Is(field, "TYPE")) {
            if (haveType)
                ParseError("TYPE field already specified in matrix layer.");
            haveType = true;
            if (GetWord(v)) {
                // Copper outside the board context becomes LT_OTHER and so takes no part in
                // finding the top and bottom signal layers. The context is taken as it stands at
                // this line, so it has to be read before TYPE.
                if (Is(v, "SIGNAL") || Is(v, "POWER_GROUND") || Is(v, "MIXED"))
                    layer->type = layer->boardContext ? LT_SIGNAL : LT_OTHER;
                else if (Is(v, "SOLDER_MASK"))
                    layer->type = LT_SOLDER_MASK;
                else if (Is(v, "SOLDER_PASTE"))
                    layer->type = LT_SOLDER_PASTE;
                else if (Is(v, "SILK_SCREEN"))
                    layer->type = LT_SILK_SCREEN;
                else if (Is(v, "DRILL") || Is(v, "ROUT")) {
                    layer->type = LT_DRILL;
                    // ROUT layers are drill layers too; this flag is what keeps them apart.
                    layer->rout = Is(v, "ROUT");
                } else if (Is(v, "DOCUMENT") || Is(v, "DIELECTRIC") || Is(v, "CONDUCTIVE_PASTE"))
                    layer->type = LT_OTHER;
                else if (Is(v, "COMPONENT")) {
                    layer->type = LT_COMPONENT;
                    // One such layer is enough for the whole matrix, as nothing here sets the flag
                    // back. ReadSteps passes it on to the EDA parser.
                    componentFiles = true;
                } else if (Is(v, "MASK")) {
                    layer->type = LT_OTHER;
                    componentFiles = true;
                } else
                    ParseError("Unknown TYPE value in matrix layer.", true);
            }
        } else if (Is(field, "OLD_NAME") || Is(field, "START_NAME") || Is(field, "END_NAME")) {
            // Bound to the flag of the field at hand, so a second START_NAME is reported while a
            // START_NAME and an END_NAME in one record are fine.
            bool& seen = Is(field, "OLD_NAME") ? haveOld : Is(field, "START_NAME") ? haveStart : haveEnd;
            if (seen)
                ParseError(std::string(Text(field)) + " field already specified in matrix layer.");
            seen = true;
            // These names may be empty, so GetWord is called only when the line has a value.
            if (TokenAvail() && GetWord(v))
                (Is(field, "OLD_NAME")         ? layer->oldName
                     : Is(field, "START_NAME") ? layer->startName
                                               : layer->endName) = v;
        } else if (Is(field, "POLARITY")) {
            if (havePolarity)
                ParseError("POLARITY field already specified in matrix layer.");
            havePolarity = true;
            if (GetWord(v)) {
                if (Is(v, "POSITIVE"))
                    positive = true;
                else if (Is(v, "NEGATIVE"))
                    positive = false;
                else
                    ParseError("Unknown POLARITY value in matrix layer.", true);
            }
        } else if (Is(field, "ADD_TYPE") || Is(field, "COLOR")) {
            if (TokenAvail())
                GetWord(v);
        } else if (Is(field, "ID") || Is(field, "DIELECTRIC_TYPE") || Is(field, "DIELECTRIC_NAME") ||
                   Is(field, "FORM") || Is(field, "CU_TOP") || Is(field, "CU_BOTTOM") || Is(field, "REF")) {
            // Fields of newer matrices (the stack-up's dielectric and copper links) that a layer
            // needs none of.
        } else {
            const std::string name = Text(field);
            if (ReportedLayerFields().insert(name).second)
                ParseError("Syntax error. Unrecognized field '" + name + "' in matrix layer.", true);
        }
    }
    bool ok = true;
    // Zero is no valid row, so it also stands for a ROW line whose number could not be read.
    if (!haveRow || rowValue == 0) {
        ParseError("ROW field missing or invalid in matrix layer.");
        ok = false;
    }
    if (!haveName || !layer->name) {
        ParseError("NAME field missing or invalid in matrix layer.");
        ok = false;
    }
    // The ROW number is only checked. What is kept is the place in the list, so records with the
    // rows 1, 2 and 5 get 0, 1 and 2, which index a step's layerFiles without gaps.
    layer->row = (int)m_layers.size();
    // Runs before the layer is appended, or it would find itself. A layer without a name clashes
    // with none.
    for (auto& l : m_layers)
        if (layer->name && l->name == layer->name) {
            // Named at the NAME line, with the name, not at the record's end.
            const pxdb::VARIABLE named = pxdb::VARIABLE::Str(layer->name);
            ShowError(GetFileName(), nameLine, "Redundant layer record. NAME is the name of an earlier layer.", &named,
                      false);
            ok = false;
            break;
        }
    layer->negative = !positive;
    // Only these two names settle the side at once; the sides of signal layers come at the end of
    // ReadMatrix.
    layer->side = IsNoCase(layer->name, "comp_+_top") ? SIDE_TOP
        : IsNoCase(layer->name, "comp_+_bot")         ? SIDE_BOTTOM
                                                      : SIDE_NONE;
    m_layers.push_back(std::move(layer));
    return ok;
}

// Reads a step record and at once the step's header file, so the repeats of all steps are known
// before a step is chosen. The step is kept even when it has errors; the result and the error
// count tell of them.
bool COdbMatrixParser::ReadStepRecord()
{
    if (!ExpectLCURLY())
        return false;
    int col = 0;
    STRID name = 0;
    bool haveCol = false, haveName = false;
    for (;;) {
        const LineStatus ls = ReadLine();
        if (ls == LS_EOF) {
            ParseError("Expected end-of-record '}' not found.");
            return false;
        }
        if (ls == LS_CLOSE)
            break;
        STRID field = 0;
        if (!GetFieldName(field))
            continue;
        if (Is(field, "COL")) {
            if (haveCol)
                ParseError("COL field already specified in matrix step.");
            haveCol = true;
            GetInteger(col);
        } else if (Is(field, "NAME")) {
            if (haveName)
                ParseError("NAME field already specified in matrix step.");
            haveName = true;
            STRID v = 0;
            if (ReadRecordName(*this, v) && CheckPathName(*this, v))
                name = v;
        } else if (Is(field, "ID")) {
        } else {
            ParseError("Syntax error. Unrecognized field in matrix step.");
        }
    }
    bool ok = true;
    // Zero marks both a missing column and one that could not be read.
    if (col == 0) {
        ParseError("COL field missing or invalid in matrix step.");
        ok = false;
    }
    if (!name) {
        ParseError("NAME field missing or invalid in matrix step.");
        ok = false;
    }
    // A step clashes by name or by column. Missing names are not compared, but columns are, so two
    // records without a column also count as redundant.
    for (auto& s : m_steps)
        if ((name && s->name == name) || s->column == col) {
            ParseError("Redundant step record.");
            ok = false;
            break;
        }
    auto step = std::make_unique<CMatrixStep>();
    step->column = col;
    step->name = name;
    // The step owns this domain until ReadSteps hands it over; a step that is not chosen deletes
    // it.
    step->domain = new pxdb::CPcbDomain(name);
    step->header = std::make_unique<CStepHdr>(GetManager());
    // A step without a usable name has no files to read.
    if (name && !step->header->Read(*step)) {
        ParseError("Matrix failed to read step & repeat files.");
        ok = false;
    }
    // Taken before the move, since step is empty after it.
    pxdb::CPcbDomain* domain = step->domain;
    m_steps.push_back(std::move(step));
    // From here on messages go to this step's log, until another domain is set.
    GetManager()->SetDomain(domain);
    return ok;
}

bool COdbMatrixParser::ReadStandardFont(const std::string& jobFolder)
{
    (void)jobFolder;
    const std::string path = GetManager()->JobPath("fonts/standard");
    // A job without the font file is accepted, and so is a file that can't be opened. Only a font
    // that fails while it is read gives false, and then ReadJobFolder reads no steps.
    if (!FileExists(path))
        return true;
    COdbFontParser p(GetManager());
    if (!p.OpenFile(path.c_str(), true))
        return true;
    m_font = std::make_unique<COdbFont>(StringId("standard"));
    return p.ReadFont(*m_font);
}

std::vector<std::string> COdbMatrixParser::ChooserEntries() const
{
    std::vector<std::string> out;
    for (const auto& s : m_steps) {
        // A step without a header is left out, so a place in the returned list need not be the
        // step's place in m_steps. ReadSteps therefore goes back from the chosen entry to a name,
        // not to an index.
        if (!s->header) {
            TRELIS_LOG_ASSUME();
            continue;
        }
        std::string e = Text(s->name);
        // ReadSteps cuts this mark off again to get the name, so the text must be the same in both
        // places.
        if (s->header->IsPanel())
            e += " [panel]";
        out.push_back(e);
    }
    return out;
}

bool COdbMatrixParser::ReadSteps(TList<pxdb::CPcbDomain*>& domains, const std::string& jobFolder, bool layersOnly,
                                 bool* componentFiles, STRID stepName)
{
    COdbManager* m = GetManager();
    // An empty matrix counts as success: the caller gets one domain that holds a warning in its
    // log.
    if (m_steps.empty()) {
        auto* empty = new pxdb::CPcbDomain(StringId("Empty"));
        m->SetDomain(empty);
        empty->AddLogEntry(StringId("Warning: Design contains no steps. Nothing to import."));
        domains.AddTail(empty);
        SetOdbHostFormat(empty);
        return true;
    }
    if (!stepName) {
        if (m_steps.size() == 1) {
            stepName = m_steps.front()->name;
        } else {
            // Without a chooser, or when the choice is cancelled or out of range, nothing is
            // handed over and the call fails without adding an error.
            if (!StepChooser())
                return false;
            const std::vector<std::string> entries = ChooserEntries();
            std::optional<int> chosen = StepChooser()(entries);
            if (!chosen || *chosen < 0 || *chosen >= (int)entries.size())
                return false;
            std::string e = entries[(std::size_t)*chosen];
            // The 8 is the length of " [panel]", blank included: "array [panel]" becomes "array".
            for (std::size_t at; (at = e.find(" [panel]")) != std::string::npos;)
                e.erase(at, 8);
            stepName = StringId(e);
        }
    }
    for (auto& sp : m_steps) {
        CMatrixStep& step = *sp;
        if (!step.name || strcasecmp(Text(step.name), Text(stepName)) != 0 || step.handedOver)
            continue;
        // Set before the repeats are followed, so a step that repeats itself, directly or through
        // others, is skipped when the recursion comes back to it.
        step.handedOver = true;
        m->SetDomain(step.domain);
        domains.AddTail(step.domain);
        SetOdbHostFormat(step.domain);
        AttachLayers(step);
        auto* panel = new pxdb::CPanel(step.name);
        pxdb::COdbStepHdr& hdr = panel->GetOdbStepHdr();
        hdr.xDatum = step.header->xDatum;
        hdr.yDatum = step.header->yDatum;
        hdr.xOrigin = step.header->xOrigin;
        hdr.yOrigin = step.header->yOrigin;
        hdr.topActive = step.header->topActive;
        hdr.bottomActive = step.header->bottomActive;
        hdr.rightActive = step.header->rightActive;
        hdr.leftActive = step.header->leftActive;
        // hdr refers into the panel, so the repeats added below still reach the object handed to
        // the domain here.
        step.domain->AddObject(panel);
        for (auto& b : step.header->repeats) {
            auto* r = new pxdb::COdbStepRepeat;
            r->name = b->name;
            r->x = b->x;
            r->y = b->y;
            r->dx = b->dx;
            r->dy = b->dy;
            r->nx = b->nx;
            r->ny = b->ny;
            r->angle = b->angle;
            r->flip = b->flip;
            r->mirror = b->mirror;
            hdr.AddRepeat(r);
        }
        // Each repeated step is read once, whatever the number of its repeats: when a panel places
        // "pcb" twice, the first pass reads it and the second finds its domain in the list. Names
        // are compared without regard to case.
        for (auto& b : step.header->repeats) {
            bool have = false;
            for (auto it = domains.GetFirst(); it; ++it)
                if (strcasecmp(Text((*it)->GetName()), Text(b->name)) == 0)
                    have = true;
            // The test for a name is needed because the id 0 would make the nested call choose a
            // step by itself, or even open the chooser.
            if (!have && b->name)
                ReadSteps(domains, jobFolder, layersOnly, componentFiles, b->name);
        }
        // The nested calls have set domains of their own. Without this line the messages of this
        // step's layers would go to the log of a repeated step.
        m->SetDomain(step.domain);
        if (!ReadLayers(step, jobFolder, layersOnly))
            ShowError("Matrix failed to read feature files.", false);
        ReadProfile(step, jobFolder);
        // With layersOnly the netlist data is not read at all.
        if (!layersOnly && !ReadEda(step, jobFolder, componentFiles && *componentFiles))
            ShowError("Matrix failed to read eda/data file.", false);
        // The count covers the whole run, so an error in a repeated step also keeps this one from
        // being emitted.
        if (m->errorCount == 0 && !EmitStep(step, layersOnly))
            return false;
    }
    return m->errorCount == 0;
}

void COdbMatrixParser::AttachLayers(CMatrixStep& step)
{
    step.layers = &m_layers;
    step.layerFiles.clear();
    // Gives one empty slot per layer; the clear before it drops files from an earlier attachment.
    step.layerFiles.resize(m_layers.size());
}

bool COdbMatrixParser::ReadLayers(CMatrixStep& step, const std::string& jobFolder, bool layersOnly)
{
    for (auto& l : m_layers) {
        // Component layers of the board context are not read as feature files; those outside it
        // are, unless only layers are wanted.
        if (l->type == LT_COMPONENT && (layersOnly || l->boardContext))
            continue;
        if (!l->name)
            continue;
        // The first layer that fails ends the loop, so later layers of the step are not read.
        if (!ReadLayer(step, *l, jobFolder))
            return false;
    }
    return true;
}

// Reads the tools file of a drill layer and then the layer's features into one object, stored
// under the layer's row. For the step "pcb" and the layer "top" the features come from
// "steps/pcb/layers/top/features".
bool COdbMatrixParser::ReadLayer(CMatrixStep& step, const CMatrixLayer& layer, const std::string&)
{
    COdbManager* m = GetManager();
    const std::string folder = std::string("steps/") + Text(step.name) + "/layers/" + Text(layer.name);
    auto file = std::make_unique<CLayerFeaturesFile>(m);
    file->SetLayerName(layer.name);
    file->SetMatrixRow(layer.row);
    if (layer.type < 1 || layer.type > 11)
        TRELIS_LOG_ERROR();
    file->SetLayerType(layer.type);
    file->SetRout(layer.rout);
    if (layer.type == LT_DRILL) {
        // Tools come before the features, so the drill tools are in place when the features are
        // parsed.
        COdbToolsParser tools(m, file.get());
        if (tools.OpenFile(m->JobPath(folder + "/tools").c_str(), false)) {
            if (!tools.ReadTools())
                return false;
        } else {
            file->SetDrillTools(new CDrillTools);
            // The offset is the number of the last tool given out so far: 0 when nextDrillTool is
            // still 1, and 5 when it stands at 6.
            file->toolOffset = m->nextDrillTool - 1;
        }
    }
    COdbFeatureParser features(m, file.get());
    // A missing features file is no failure; the layer then gets a file without features.
    if (features.OpenFile(m->JobPath(folder + "/features").c_str(), false) && !features.ReadFeatures())
        return false;
    if (layer.row >= 0 && layer.row < (int)step.layerFiles.size())
        step.layerFiles[(std::size_t)layer.row] = std::move(file);
    return true;
}

// Reads the step's outline as the features of an extra layer named "Profile", which is put after
// the layers of the matrix.
bool COdbMatrixParser::ReadProfile(CMatrixStep& step, const std::string&)
{
    COdbManager* m = GetManager();
    // The first step read appends the layer. Later steps find it at the end of the shared list and
    // use it again, each with a file of its own.
    if (m_layers.empty() || !Is(m_layers.back()->name, "Profile")) {
        auto l = std::make_unique<CMatrixLayer>();
        l->row = (int)m_layers.size();
        l->boardContext = true;
        l->type = LT_OTHER;
        l->negative = false;
        l->side = SIDE_NONE;
        l->name = StringId("Profile");
        m_layers.push_back(std::move(l));
    }
    const int row = m_layers.back()->row;
    auto file = std::make_unique<CLayerFeaturesFile>(m);
    file->SetLayerName(StringId("Profile"));
    file->SetMatrixRow(row);
    file->SetLayerType(LT_OTHER);
    const std::string rel = std::string("steps/") + Text(step.name) + "/profile";
    const std::string path = m->JobPath(rel);
    COdbFeatureParser p(m, file.get());
    // A missing profile only gives a warning, and the empty file is stored all the same, so the
    // row has its slot filled.
    if (!p.OpenFile(path.c_str(), false))
        ShowError("'" + JoinPath(m->GetJobFolder(), rel) + "'. File not found.", true);
    else
        p.ReadFeatures();
    // The symbol is looked up first, so steps read later, or a job that uses "r1" itself, share
    // one object.
    pxdb::CAperture* r1 = m->FindAperture(StringId("r1"));
    if (!r1)
        r1 = MakeRoundSymbol(*m, StringId("r1"), 2540);
    for (int i = 0; i < file->GetFeatureCount(); ++i) {
        CFeature* f = file->GetFeature(i);
        if (f->GetKind() != FK_SURFACE)
            TRELIS_LOG_ASSUME();
        // Each feature gets this symbol, whatever its kind; one that is no surface is only logged.
        f->symbol = r1;
    }
    // AttachLayers may have sized the list before the profile layer existed: with six matrix
    // layers the slots are 0 to 5, the profile has row 6, and the list has to grow to seven.
    if ((int)step.layerFiles.size() <= row)
        step.layerFiles.resize((std::size_t)row + 1);
    step.layerFiles[(std::size_t)row] = std::move(file);
    return true;
}

bool COdbMatrixParser::ReadEda(CMatrixStep& step, const std::string& jobFolder, bool componentFiles)
{
    COdbManager* m = GetManager();
    auto eda = std::make_unique<COdbEdaParser>(m, &step);
    // A step without EDA data is still imported: the user gets a warning, step.eda stays null and
    // the result is true.
    if (!eda->OpenFile(m->JobPath(std::string("steps/") + Text(step.name) + "/eda/data").c_str(), false)) {
        ShowError(std::string("Step \"") + Text(step.name) +
                      "\": EDA folder and/or data file not found. No netlist to import.",
                  true);
        return true;
    }
    const bool ok = eda->ReadEdaData(jobFolder, componentFiles);
    // Stored whether or not the reading succeeded. The parser moves into the step it points to, so
    // the two have to live and go together.
    step.eda = std::move(eda);
    return ok;
}

}  // namespace quenby
