/*
 * Tests MaskPassword, which keeps a secret word such as login or passwort in a command or reply
 * text but drops what follows it up to the next separator. It also tests PasswordFilter, which
 * does the same to text that arrives in pieces. The test inputs are Latin-1, with STX, CR, LF and
 * commas between commands.
 */
#include "PasswordMask.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// A secret word followed by a blank, a tab or '=' loses the rest of its command; "loginx" is not
// the word and stays whole. The text after the next separator is shown again.
TEST(PasswordMask, SecretsAreCutAfterTheirWord)
{
    const struct { const char *text; const char *shown; } cases[] = {
        {"A1: login u s", "A1: login"},
        {"LOGIN u p", "LOGIN"},
        {"A1: kanal## **,login u p", "A1: kanal## **,login"},
        {"\x02" "A1: Passwort=geheim\n", "\x02" "A1: Passwort"},
        {"\x02" "  login user pw\r\x1a", "\x02" "  login"},
        {"12:passwortneu x", "12:passwort"},
        {"A1: ver.,A2: login a b,kanal## **", "A1: ver.,A2: login"},
        {"A1: kanal## **", "A1: kanal## **"},
        {"A1: loginx", "A1: loginx"},
        {"A1: login\t1 4711", "A1: login"},
        {"A1:\tLogin\t\t1\t4711", "A1:\tLogin"},
        {"A1: ver.\r\n\x02login\t 2 99", "A1: ver.\r\n\x02login"},
        {"A1: login", "A1: login"},
        {"A1: zeit=12:00:00", "A1: zeit=12:00:00"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskPassword(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown)) << c.text;
}

// A reply frame may fill the client's megabyte input buffer with separators: each command is
// looked at once (searching the rest of the text from each one never ended).
TEST(PasswordMask, MegabyteOfSeparatorsIsShownWhole)
{
    // Each unit is repeated to about 2^20 characters. The text must come back unchanged, and a
    // login at its end must still be cut.
    for (const char *unit : {",", "\r\n", "A: \r", "\x02 ,"}) {
        const QString text = QString::fromLatin1(unit).repeated((1 << 20) / qsizetype(strlen(unit)));
        EXPECT_EQ(MaskPassword(text), text) << unit;
        EXPECT_EQ(MaskPassword(text + "login 1 4711"), text + "login") << unit;
    }
}

// The secret word counts after ':', a tab, STX or at the start of the text, but not inside a
// longer word such as "serverlogin".
TEST(PasswordMask, SecretWordsAreFoundWhereverAWordStarts)
{
    const struct { const char *text; const char *shown; } cases[] = {
        {"ECHO:A1: login 1 91002", "ECHO:A1: login"},
        {"B: login\t1 91008", "B: login"},
        {"\x02whoami\x02login 1 91009", "\x02whoami\x02login"},
        {"A1: serverlogin x", "A1: serverlogin x"},
        {"A1: login", "A1: login"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskPassword(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown)) << c.text;
}

// Take returns what can be shown of each piece and holds back text that may still turn out to be a
// secret word or its arguments. The pieces joined together must equal masking the whole, while
// "xlo" + "gin" and "lo" + "cal" come out whole.
TEST(PasswordMask, PiecesAreMaskedAcrossTheirBoundaries)
{
    const struct { std::vector<const char *> pieces; const char *shown; } cases[] = {
        {{"A1: log", "in 1 91003\r\nA1>"}, "A1: login\r\nA1>"},
        {{"A1: login", "\t1 2\rnext"}, "A1: login\rnext"},
        {{"A1: pass", "wort 7\n", "ver."}, "A1: passwort\nver."},
        {{"xlo", "gin 1 2"}, "xlogin 1 2"},
        {{"A1: lo", "cal"}, "A1: local"},
        {{"a login 1", " 2", "3\r", "b"}, "a login\rb"},
    };
    for (const auto &c : cases) {
        PasswordFilter filter;
        QString shown;
        for (const char *piece : c.pieces)
            shown += filter.Take(QString::fromLatin1(piece));
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.pieces.front();
    }
}

} // namespace
