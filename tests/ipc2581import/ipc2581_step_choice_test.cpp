// The IPC-2581 reader asking for its step through the step chooser: the user's choice is the step
// built, Cancel builds nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/Session.h"
#include "core/StringTable.h"
#include "io/import/cad/StepChooser.h"
#include "libs/ipc2581/Mivvet.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"
#include "support/TempFolder.h"

namespace {

// Each test gets a fresh file of three steps; Read parses it into m_domains and FirstName shows
// which step became the first domain. The list holds raw pointers that the fixture owns, so
// TearDown deletes them.
class Ipc2581StepChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
        // The chooser stays installed beyond one test, so TearDown puts an empty one back.
        SetMivvetStepChooser(ChooseIpc2581Step);
        m_file = m_dir.Path() + "/steps.xml";
        // The stream is a temporary: it closes at the end of this statement, so the file is
        // complete before Read opens it.
        std::ofstream(m_file, std::ios::binary)
            << "<?xml version=\"1.0\"?>\n<IPC-2581 revision=\"C\"><Content/><Ecad>"
               "<CadHeader units=\"MILLIMETER\"/><CadData>"
               "<Layer name=\"L1\" layerFunction=\"CONDUCTOR\"/>"
               "<Step name=\"one\"></Step><Step name=\"two\"></Step><Step name=\"three\"></Step>"
               "</CadData></Ecad></IPC-2581>\n";
    }
    void TearDown() override
    {
        SetMivvetStepChooser({});
        for (pxdb::CPcbDomain* d : m_domains)
            delete d;
        HeadlessUiPort().Clear();
        ResetSession();
    }
    bool Read() { return ParseOffspringFile(m_domains, m_file.c_str(), nullptr, false, false, nullptr); }
    std::string FirstName() const
    {
        // An empty list or a null string gives "", so a comparison fails instead of dereferencing
        // null.
        const char* name = m_domains.IsEmpty() ? nullptr : StringPtr(m_domains.GetHead()->value->GetName());
        return name ? name : "";
    }

    pxtest::TempFolder m_dir{"ipc2581-step-choice"};
    std::string m_file;
    TList<pxdb::CPcbDomain*> m_domains;
};

TEST_F(Ipc2581StepChoice, TheChosenStepIsRead)
{
    // Answers are zero-based indexes into the dialog's entries: 2 picks "three".
    HeadlessUiPort().PushListAnswer(std::vector<int>{2});
    EXPECT_TRUE(Read());
    ASSERT_EQ(m_domains.GetCount(), 1);
    EXPECT_EQ(FirstName(), "three");
    ASSERT_EQ(HeadlessUiPort().ListDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().ListDialogs()[0].entries, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(Ipc2581StepChoice, OkWithoutASelectionReadsTheFirst)
{
    HeadlessUiPort().PushListAnswer(std::vector<int>{});
    EXPECT_TRUE(Read());
    EXPECT_EQ(FirstName(), "one");
}

TEST_F(Ipc2581StepChoice, WithoutAScriptTheChoiceIsCancelled)
{
    // With no answer queued the read fails, yet one unnamed domain stays in the list to carry the
    // log entry.
    EXPECT_FALSE(Read());
    ASSERT_EQ(m_domains.GetCount(), 1);
    EXPECT_EQ(FirstName(), "");
    auto log = m_domains.GetHead()->value->GetFirstLogEntry();
    ASSERT_TRUE(log);
    // rfind from position 0 tests for a prefix, so whatever follows the parenthesis is left open.
    EXPECT_EQ(std::string(StringPtr(*log)).rfind("No Step name specfied. - (", 0), 0u);
}

}  // namespace
