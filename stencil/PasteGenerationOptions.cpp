#include "stencil/PasteGenerationOptions.h"

#include <string>

#include "appsvc/Options.h"

void LoadStencilGenerationOptions(tagPASTEGENERATION& o)
{
    const std::string set = ProfileGetString("Settings", "Stencil Shape Set:", "");
    o.ShapeSet = set.empty() ? 0 : StringId(set.c_str());
    o.PasteTop = ProfileGetInt(kPasteGenerationSection, "Paste Top", 1) != 0;
    o.PasteBot = ProfileGetInt(kPasteGenerationSection, "Paste Bot", 1) != 0;
    o.UsePinShape = ProfileGetInt(kPasteGenerationSection, "Use Pin Shape", 1) != 0;
    o.Update = ProfileGetInt(kPasteGenerationSection, "Update", 1) != 0;
    o.IgnoreNoPopulate = ProfileGetInt(kPasteGenerationSection, "Ignore no populate", 0) != 0;
    o.TopSaveLayer = ProfileGetInt(kPasteGenerationSection, "Top Save Layer", -1);
    o.BottomSaveLayer = ProfileGetInt(kPasteGenerationSection, "Bottom Save Layer", -1);
}
