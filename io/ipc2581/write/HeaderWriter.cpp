/*
 * Writes the two opening records of the export, who issued the file and what produced it. The
 * first is built from environment variables with fixed fallbacks, the second from the program
 * version and the clock, with string properties of the design taking precedence. Both go out
 * through the context, where an element started with Begin stays open until its End, so the calls
 * must balance on each path.
 */
#include <cstdlib>
#include <string>

#include "appsvc/Env.h"
#include "io/ipc2581/write/Ipc2581Sections.h"
#include "layers/LayerTable.h"
#include "model/UserProp.h"
#include "platform/Clock.h"

namespace {

std::string EnvironmentText(const char* name)
{
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    // Unset and empty come out alike, so the callers test only for empty.
    const char* value = std::getenv(name);
    return value ? value : std::string();
}

// The design's text property of that name, "" without one.
std::string DesignText(const CLayerTable& design, const char* name)
{
    // Properties come through DesignProperties because the global design keeps its list apart from
    // the layer table. A missing list, a missing property or one that is not a string all end as
    // "".
    const CPropertyList* props = CIpc2581Context::DesignProperties(&design);
    const CUserProp* p = props ? props->Find(StringId(name)) : nullptr;
    return p && p->GetKind() == UPK_STRING ? StridText(p->GetString()) : std::string();
}

}  // namespace

void WriteLogisticHeader(CIpc2581Context& cx)
{
    std::string user = EnvironmentText("USERNAME");
    if (user.empty())
        user = "Pradelix_User";
    std::string enterprise = EnvironmentText("USERDOMAIN");
    // The fallback builds on the user name already settled above: with USERNAME "ops" and no
    // domain it becomes "ops_Enterprise".
    if (enterprise.empty())
        enterprise = user + "_Enterprise";
    cx.Begin("LogisticHeader");
    // The role's value is OWNER in both forms because the Person element below refers to it by
    // that text in roleRef. Change one and the other must follow.
    if (cx.options.revision == IPC2581_REV_C)
        cx.Empty("Role", {CIpc2581Context::Attr("name", "OWNER")});
    else
        cx.Empty("Role", {CIpc2581Context::Attr("id", "OWNER"), CIpc2581Context::Attr("roleFunction", "DESIGNER")});
    cx.Empty("Enterprise", {CIpc2581Context::Attr("id", enterprise), CIpc2581Context::Attr("code", "NONE")});
    cx.Empty("Person", {CIpc2581Context::Attr("name", user), CIpc2581Context::Attr("enterpriseRef", enterprise),
                        CIpc2581Context::Attr("roleRef", "OWNER")});
    cx.End();
}

void WriteHistoryRecord(CIpc2581Context& cx)
{
    const std::string version = FormatVersion(GetProgramVersion());
    std::string number = "1";
    std::string software = "Pradelix " + version;
    std::string origination = FormatCurrentTime("%Y-%m-%dT%H:%M:%S");
    std::string lastChange = FormatCurrentTime("%Y-%m-%dT%H:%M:%S");
    const CLayerTable& design = *cx.Design();
    // Each entry points at a local that already holds its default, so the loop replaces defaults
    // in place. An absent or empty property leaves the default standing. An overridden
    // OriginalSoftware changes only the record's software attribute; SoftwarePackage still gets
    // the running program's version.
    const std::pair<const char*, std::string*> overrides[] = {{"OriginalSoftware", &software},
                                                              {"OriginalNumber", &number},
                                                              {"Origination", &origination},
                                                              {"LastChange", &lastChange}};
    for (const auto& [name, value] : overrides)
        if (std::string own = DesignText(design, name); !own.empty())
            *value = own;
    cx.Begin("HistoryRecord", {CIpc2581Context::Attr("number", number), CIpc2581Context::Attr("origination", origination),
                               CIpc2581Context::Attr("software", software),
                               CIpc2581Context::Attr("lastChange", lastChange)});
    cx.Begin("FileRevision", {CIpc2581Context::Attr("fileRevisionId", "1.0"), CIpc2581Context::Attr("comment", "Initial Version")});
    cx.Begin("SoftwarePackage", {CIpc2581Context::Attr("name", "Pradelix"),
                                 CIpc2581Context::Attr("vendor", "Quessel Software Solutions, Inc."),
                                 CIpc2581Context::Attr("revision", version)});
    cx.Empty("Certification", {CIpc2581Context::Attr("certificationStatus", "BETA")});
    // Closes SoftwarePackage, FileRevision and HistoryRecord, innermost first.
    cx.End();
    cx.End();
    cx.End();
}
