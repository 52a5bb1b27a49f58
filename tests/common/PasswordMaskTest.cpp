#include "PasswordMask.h"

#include <gtest/gtest.h>

namespace {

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
        {"A1: zeit=12:00:00", "A1: zeit=12:00:00"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskPassword(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown)) << c.text;
}

} // namespace
