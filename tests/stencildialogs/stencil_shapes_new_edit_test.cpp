// Stencil Shapes Setup's New... and Edit...: the new stencil shape dialog on the current stencil
// shape, its names checked in the dialog's own file (an edit may keep its name, not take another
// shape's), the rows refilled and nothing reaching the source before OK; and the current shape
// edited in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Session.h"
#include "core/StringTable.h"
#include "platform/UiPort.h"
#include "stencil/NewStencilShapeDialog.h"
#include "stencil/StencilFile.h"
#include "stencil/dialogs/StencilShapesDialog.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace stencil_shapes_new_edit_test {

std::vector<std::string>& Captions()
{
    static std::vector<std::string> captions;
    return captions;
}
const char*& Rename()
{
    static const char* name = nullptr;
    return name;
}

bool ScriptedNewShape(CNewStencilShapeDialog& dialog)
{
    Captions().push_back(dialog.Caption());
    if (Rename())
        dialog.values.name = Rename();
    return dialog.Ok();
}

class StencilShapesNewEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        Captions().clear();
        Rename() = nullptr;
        for (const auto& [name, kind] : {std::pair{"Home", kShapeHomePlate}, std::pair{"Bone", kShapeDogBone},
                                         std::pair{"Box", kShapeSquare}}) {
            CStencilShape s;
            s.SetKindDefaults(kind, true, true, true);
            s.name = StringId(name);
            m_source.shapes.push_back(s);
        }
    }
    void TearDown() override
    {
        SetNewStencilShapeWindow(nullptr);
        ResetSession();
    }
    static std::vector<std::string> Names(const CStencilShapesDialog& d)
    {
        std::vector<std::string> out;
        for (const auto& r : d.Rows())
            out.push_back(r.name);
        return out;
    }
    pxtest::TempFolder m_folder{"stencil-shapes-new-edit"};
    CStencilFile m_source;
};

TEST_F(StencilShapesNewEditTest, NewAndEditGoThroughTheNewShapeWindow)
{
    CStencilShapesDialog d(false, false, 0, &m_source, nullptr, nullptr);
    d.Open(nullptr);
    // Without a window nothing changes.
    EXPECT_FALSE(d.New());
    EXPECT_EQ(d.Rows().size(), 3u);
    SetNewStencilShapeWindow(&ScriptedNewShape);
    ASSERT_TRUE(d.New());
    EXPECT_EQ(Names(d).back(), "StencilShape1");
    EXPECT_EQ(d.SelectedRow(), 3);
    d.SelectRow(0);
    Rename() = "Box";
    EXPECT_FALSE(d.Edit());
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
              "A shape named \"Box\" already exists, the new shape must have a different name.");
    Rename() = "Home";
    EXPECT_TRUE(d.Edit());
    Rename() = "Plate";
    ASSERT_TRUE(d.Edit());
    EXPECT_EQ(Names(d)[0], "Plate");
    EXPECT_EQ(d.SelectedRow(), 0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"New Stencil Shape", "Edit Stencil Shape", "Edit Stencil Shape",
                                                    "Edit Stencil Shape"}));
    // Nothing reached the source before OK; OK writes the copy back.
    EXPECT_EQ(m_source.shapes.size(), 3u);
    EXPECT_EQ(m_source.shapes[0].name, StringId("Home"));
    ASSERT_TRUE(d.Ok());
    ASSERT_EQ(m_source.shapes.size(), 4u);
    EXPECT_EQ(m_source.shapes[0].name, StringId("Plate"));
    // Without a selection Edit does nothing.
    d.SelectRow(-1);
    EXPECT_FALSE(d.Edit());
}

TEST_F(StencilShapesNewEditTest, TheKindFilterReachesTheNewShape)
{
    CStencilShapesDialog d(false, false, 1, &m_source, nullptr, nullptr);
    d.Open(nullptr);
    CurrentStencilShape() = m_source.shapes[0];  // a Home Plate: not offered by filter 1
    SetNewStencilShapeWindow(&ScriptedNewShape);
    ASSERT_TRUE(d.New());
    EXPECT_EQ(CurrentStencilShape().kind, kShapeDogBone);
    EXPECT_EQ(Names(d), (std::vector<std::string>{"Bone", "StencilShape1"}));
}

TEST_F(StencilShapesNewEditTest, TheCurrentShapeIsEditedInPlace)
{
    CurrentStencilShape() = m_source.shapes[2];
    EXPECT_FALSE(EditCurrentStencilShape(m_source));
    SetNewStencilShapeWindow(&ScriptedNewShape);
    Rename() = "Edited";
    ASSERT_TRUE(EditCurrentStencilShape(m_source));
    EXPECT_EQ(Captions(), std::vector<std::string>{"New Stencil Shape"});
    EXPECT_EQ(CurrentStencilShape().name, StringId("Edited"));
    EXPECT_EQ(CurrentStencilShape().kind, kShapeSquare);
}

}  // namespace stencil_shapes_new_edit_test
