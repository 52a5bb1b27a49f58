// The program's language also switches Qt's own texts, such as a text field's context menu.
#include "ProgramTexts.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(ProgramLanguage, QtsOwnTextsFollowTheLanguage)
{
    const TLanguage before = ProgramLanguage();
    const auto undo = [] { return QCoreApplication::translate("QLineEdit", "&Undo"); };
    SetProgramLanguage(laGer);
    EXPECT_EQ(undo(), QString::fromUtf8("&Rückgängig"));
    SetProgramLanguage(laIta);
    EXPECT_EQ(undo(), QStringLiteral("Ann&ulla"));
    SetProgramLanguage(laPor);
    EXPECT_EQ(undo(), QStringLiteral("&Desfazer"));
    SetProgramLanguage(laEng);
    EXPECT_EQ(undo(), QStringLiteral("&Undo"));
    SetProgramLanguage(before);
}
