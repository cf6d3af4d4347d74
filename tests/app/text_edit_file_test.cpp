// The text dialogs' edit shows plain line breaks and gives the model CR LF.
#include <gtest/gtest.h>

#include <string>

#include "app/TextEditFile.h"

TEST(TextEditFile, TheEditShowsPlainBreaksAndTheModelGetsCrLf)
{
    const struct {
        const char* model;
        const char* edit;
        const char* back;
    } cases[] = {
        {"A\r\nB", "A\nB", "A\r\nB"},
        {"A\nB", "A\nB", "A\r\nB"},
        {"A\r\n\r\n", "A\n\n", "A\r\n\r\n"},
        {"a\\nb", "a\\nb", "a\\nb"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const QString edit = TextForEdit(c.model);
        EXPECT_EQ(edit.toStdString(), c.edit);
        EXPECT_EQ(TextForModel(edit), c.back);
    }
}
