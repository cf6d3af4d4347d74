// The Commands tab's MyCommands.txt reader: any text loads within the bounds (labels, depth), and
// what it loaded writes a file that loads to the same tree.
#include <functional>
#include <string>

#include "FuzzSupport.h"
#include "navigator/CommandsTree.h"

namespace {

void Check(const tagCMDNODE& n, int depth)
{
    pxfuzz::Require(depth <= kMaxCommandDepth, "depth bound");
    pxfuzz::Require(n.label.size() <= (n.branch ? kMaxCommandBranchLabel : kMaxCommandLabel) || depth == 0,
                    "label bound", n.label);
    for (const auto& c : n.children) {
        pxfuzz::Require(c->parent == &n, "parent link");
        Check(*c, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string input(pxfuzz::AsText(data, size));
    CCommandsTree tree;
    tree.LoadMyCommands(input);
    Check(tree.Mine(), 0);
    const std::string text = tree.MyCommandsText();
    CCommandsTree again;
    pxfuzz::Require(again.LoadMyCommands(text), "written file is a My Commands file", text);
    pxfuzz::Require(again.MyCommandsText() == text, "reads back the same", text);
    return 0;
}
