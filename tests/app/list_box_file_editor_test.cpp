// The list of file paths: browsing proposes the initial name or the edit text and takes the path as
// an entry; Cancel changes nothing; entries are typed, moved and deleted.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "QtWidgetsApp.h"
#include "appsvc/ListBoxFileEditor.h"
#include "app/ListBoxFileEditorWindow.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Drives a file-list window over one shared CListBoxFileEditor, so each step can be checked both
// in the widgets and in the editor's entries. File dialogs are answered by the headless UI port,
// whose answer must be queued before Browse runs. TearDown resets the session while the temporary
// folder member still exists.
class ListBoxFileEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_editor.title = "Macro Files";
        m_editor.filter = "Macro Files (*.mac)|*.mac||";
        m_editor.defaultExtension = "mac";
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"filelist"};
    CListBoxFileEditor m_editor;
};

}  // namespace

TEST_F(ListBoxFileEditorTest, BrowsingProposesANameAndTakesThePathCancelChangesNothing)
{
    CListBoxFileEditorWindow window(m_editor);
    window.Edit().setText("typed.mac");
    // An answer of nullopt stands for Cancel. The browse still counts as started, and the list and
    // edit text stay as they were.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    window.Browse();
    EXPECT_TRUE(m_editor.BrowseStarted());
    EXPECT_TRUE(m_editor.LastBrowseCancelled());
    ASSERT_FALSE(HeadlessUiPort().FileDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Macro Files");
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().fileName, "typed.mac") << "no initial name: the edit text";
    EXPECT_EQ(window.List().count(), 0);
    EXPECT_EQ(window.Edit().text(), "typed.mac");

    // The edit still holds "typed.mac", so this shows that a set initial name wins over the edit
    // text.
    m_editor.initialName = "startup.mac";
    HeadlessUiPort().PushFileAnswer(std::string("/opt/macros/one.mac"));
    window.Browse();
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().fileName, "startup.mac");
    EXPECT_FALSE(m_editor.LastBrowseCancelled());
    EXPECT_EQ(window.Edit().text(), "/opt/macros/one.mac");
    EXPECT_EQ(m_editor.Entries(), std::vector<std::string>{"/opt/macros/one.mac"});
    EXPECT_EQ(window.List().count(), 1);
}

TEST_F(ListBoxFileEditorTest, EntriesAreTypedEditedMovedAndDeleted)
{
    CListBoxFileEditorWindow window(m_editor);
    // NewEntry comes before each text so that Enter adds an entry instead of overwriting the
    // current one; four rounds leave three entries.
    for (const char* text : {"/a", "   ", "/b", "/c"}) {
        window.NewEntry();
        window.Edit().setText(text);
        window.Enter();
    }
    EXPECT_EQ(m_editor.Entries(), (std::vector<std::string>{"/a", "/b", "/c"})) << "a blank entry is not taken";

    window.List().setCurrentRow(1);
    EXPECT_EQ(window.Edit().text(), "/b");
    // Without NewEntry, Enter writes to the selected row, so "/b" becomes "/bb" in place.
    window.Edit().setText("/bb");
    window.Enter();
    EXPECT_EQ(m_editor.Entries()[1], "/bb");

    window.List().setCurrentRow(0);
    window.Move(-1);
    EXPECT_EQ(m_editor.Entries().front(), "/a") << "the first stays first";
    // Moving row 0 down turns /a, /bb, /c into /bb, /a, /c. The selection follows the moved entry
    // to row 1, which is why the delete below removes "/a".
    window.Move(1);
    EXPECT_EQ(m_editor.Entries(), (std::vector<std::string>{"/bb", "/a", "/c"}));
    EXPECT_EQ(window.List().currentRow(), 1);
    window.DeleteCurrent();
    EXPECT_EQ(m_editor.Entries(), (std::vector<std::string>{"/bb", "/c"}));
    // Two entries remain, so only indexes 0 and 1 exist: 5 names no entry, and entry 1 is already
    // last.
    EXPECT_FALSE(m_editor.DeleteEntry(5));
    EXPECT_FALSE(m_editor.MoveEntry(1, 2));
}
