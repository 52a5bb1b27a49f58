// The station commands of the login and the date and time windows, and what the shared mask
// leaves of them.

#include "PassForm.h"
#include "PasswordMask.h"
#include "ZeitForm.h"

#include <gtest/gtest.h>

namespace {

// Station addresses: 2 is rendered as "A1" and 11 as "B" in the commands, while 0 gives no prefix,
// as the logout case shows.
constexpr uint8_t A1 = 2, B = 11;

TEST(PassCommands, IsDigits)
{
    for (const char *yes : {"0", "1234", "123456789"})
        EXPECT_TRUE(IsDigits(yes)) << yes;
    // Blanks, signs, decimal points, letters and non-ASCII digits such as Arabic-Indic ones all
    // fail.
    for (const char *no : {"", " ", "12 3", "12a", "-1", "1.5", "١٢"})
        EXPECT_FALSE(IsDigits(QString::fromUtf8(no))) << no;
}

TEST(PassCommands, TheStationsCommandsAsSent)
{
    EXPECT_EQ(LoginCommand(A1, 3, "1234"), "A1: login  3 1234");
    EXPECT_EQ(LogoutCommand(A1), "A1: logout");
    EXPECT_EQ(LogoutCommand(0), "logout");
    // A positive timeout follows the rights digit. Zero or a negative number is dropped, and a
    // non-number or empty text gives 100.
    EXPECT_EQ(OptionsText(4, "10"), " 4 10");
    EXPECT_EQ(OptionsText(4, "0"), " 4");
    EXPECT_EQ(OptionsText(4, "-3"), " 4");
    EXPECT_EQ(OptionsText(4, "abc"), " 4 100");
    EXPECT_EQ(OptionsText(0, ""), " 0 100");
    EXPECT_EQ(PasswordCommand(A1, 3, "1234", "5678", OptionsText(4, "10")), "A1: passwort 3 1234=5678 5678 4 10");
    // With empty options the command ends with the repeated new password.
    EXPECT_EQ(PasswordCommand(A1, 2, "1", "22", QString()), "A1: passwort 2 1=22 22");
    // Options only: "passwort*" and nothing after the "=".
    EXPECT_EQ(OptionsCommand(A1, 3, "1234", OptionsText(4, "10")), "A1: passwort* 3 1234= 4 10");
}

// Every form the login window sends keeps its passwords out of what is shown and logged.
TEST(PassCommands, TheMaskHidesEveryPasswordTheWindowSends)
{
    // A secret found nowhere else in the commands, so any match can only be a password that was
    // not masked.
    const QString secret = "918273";
    const QStringList sent = {LoginCommand(A1, 3, secret), LoginCommand(0, 1, secret),
                              PasswordCommand(A1, 3, secret, "555", " 4 10"),
                              PasswordCommand(B, 1, "555", secret, QString()),
                              OptionsCommand(A1, 3, secret, " 5"),
                              "A1: whoami," + LoginCommand(A1, 2, secret)};
    for (const QString &command : sent) {
        // MaskPassword cuts each command off after its keyword, as the endsWith check below
        // requires.
        const QString shown = MaskPassword(command);
        EXPECT_FALSE(shown.contains(secret) || shown.contains("555")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("login") || shown.endsWith("passwort")) << shown.toStdString();
        // The filter is fed one character at a time, line ending included, as a stream would
        // arrive. The joined output must hold no secret either.
        PasswordFilter filter;
        QString pieces;
        for (const QChar c : command + "\r\n")
            pieces += filter.Take(QString(c));
        EXPECT_FALSE(pieces.contains(secret)) << pieces.toStdString();
    }
}

TEST(ZeitCommands, ClockCommandsAndTheSynchronisationProgramme)
{
    const QDateTime when(QDate(2026, 12, 13), QTime(19, 45, 30));
    // The date is written as dd.MM.yy and the time as hh:mm:ss after "Datum~//=". The flag adds
    // "All, " before the clock command.
    EXPECT_EQ(ClockCommand(A1, false, when), "A1: Datum~//=13.12.26 19:45:30");
    EXPECT_EQ(ClockCommand(A1, true, when), "A1: All, Datum~//=13.12.26 19:45:30");
    EXPECT_EQ(ClockCommand(B, false, QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5))), "B: Datum~//=02.01.30 03:04:05");
    // The programme number follows H, and the fixed synchronisation body follows the "=".
    EXPECT_EQ(ClockSyncProgramme(B, 5), "B: H5='if 0h0.15, ALL-, Datum~//=x.x.x x:x:x'");
    // The proposal keeps only the programme name and replaces the body with the synchronisation
    // text.
    EXPECT_EQ(ProgrammeProposal("H5='if 0h1, Rel 1=1'", 5), "H5='if 0h0.15, ALL-, Datum~//=x.x.x x:x:x'");
    // A line without '=': the proposal still names the programme asked for.
    EXPECT_EQ(ProgrammeProposal("KEIN PROGRAMM", 7), "H7='if 0h0.15, ALL-, Datum~//=x.x.x x:x:x'");
}

TEST(ZeitCommands, ManualDateAndTime)
{
    struct Case
    {
        const char *date, *time;
        QDateTime expected;
    };
    // Two-digit years are 20xx, so "99" gives 2099, and underscores pad single digits. 29 February
    // 2026 (not a leap year), month 13, a blank year, hour 24, minute 60, dots and a fourth field
    // all give an invalid QDateTime.
    const Case cases[] = {
        {"13/12/26", "19:45:30", QDateTime(QDate(2026, 12, 13), QTime(19, 45, 30))},
        {"_3/_1/26", "_7:05:00", QDateTime(QDate(2026, 1, 3), QTime(7, 5, 0))},
        {"3/1/99", "0:00:00", QDateTime(QDate(2099, 1, 3), QTime(0, 0, 0))},
        {"29/02/28", "23:59:59", QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59))},
        {"29/02/26", "12:00:00", {}},
        {"13/13/26", "12:00:00", {}},
        {"13/12/__", "12:00:00", {}},
        {"13/12/26", "24:00:00", {}},
        {"13/12/26", "12:60:00", {}},
        {"13.12.26", "12:00:00", {}},
        {"", "", {}},
        {"1/2/3/4", "1:2:3", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ManualDateTime(c.date, c.time), c.expected)
            << c.date << ' ' << c.time << " gives " << ManualDateTime(c.date, c.time).toString().toStdString();
}

} // namespace
