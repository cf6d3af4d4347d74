// The user-defined properties section: rows read, written and read again are the same rows.
#include <vector>

#include "FuzzSupport.h"
#include "model/UserProp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    std::vector<tagUSERPROPROW> rows;
    // No result comes back here; text without rows goes on as an empty list, which must stay
    // empty.
    ParseUserPropertiesText(std::string(pxfuzz::AsText(data, size)), rows);
    const std::string written = FormatUserPropertiesText(rows);
    std::vector<tagUSERPROPROW> back;
    ParseUserPropertiesText(written, back);
    // Equal counts come first because the loop indexes back by the size of rows. Rows are compared
    // by position, so their order counts too.
    pxfuzz::Require(back.size() == rows.size(), "property rows lost or added on a rewrite", written);
    for (size_t i = 0; i < rows.size(); ++i) {
        pxfuzz::Require(back[i].name == rows[i].name, "property name differs after a rewrite", rows[i].name,
                        back[i].name);
        pxfuzz::Require(back[i].value == rows[i].value, "property value differs after a rewrite", rows[i].value,
                        back[i].value);
    }
    return 0;
}
