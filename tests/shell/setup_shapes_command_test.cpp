// Tools > Stencils > Setup Shapes (2328): the shapes window on the stencil information file, no
// choice needed and no destination row; without a window the command changes nothing.
#include "ShellFixture.h"

#include "shell/Dispatcher.h"
#include "shell/StencilGenerationCommands.h"
#include "stencil/dialogs/StencilShapesDialog.h"

namespace setup_shapes_command_test {

struct RecordingShapesWindow final : IStencilShapesWindow {
    bool ShowStencilShapes(CStencilShapesDialog& dialog) override
    {
        ++shown;
        caption = dialog.Caption();
        destination = dialog.ShowsDestination();
        required = dialog.SelectionRequired();
        filter = dialog.KindFilter();
        return dialog.Ok();
    }
    int shown = 0;
    std::string caption;
    bool destination = true, required = true;
    int filter = -1;
};

class SetupShapesCommandTest : public shelltest::ShellTest {};

TEST_F(SetupShapesCommandTest, TheCommandOpensTheShapesWindowOnTheInformationFile)
{
    RecordingShapesWindow window;
    SetStencilShapesWindow(&window);
    DispatchCommand(kCmdSetupStencilShapes);
    SetStencilShapesWindow(nullptr);
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(window.caption, "Stencil Shapes Setup");
    EXPECT_FALSE(window.destination);
    EXPECT_FALSE(window.required);
    EXPECT_EQ(window.filter, 0);
    EXPECT_FALSE(LogHas("is not available"));
    // Without a window: Cancel.
    EXPECT_FALSE(SetupStencilShapesCommand());
}

}  // namespace setup_shapes_command_test
