/*
 * Tests the shared system helpers and the single-instance guard. The date tests change
 * process-wide settings through SetShortDateFormat and SetProgramLocale, so each one saves the
 * short format first and puts it back at its end. The guard tests take an InstanceLock themselves
 * and then call NichtDoppelStarten. They check both the text it hands to its callback and the
 * value it returns.
 */
#include "InstanceLock.h"
#include "NichtDoppelStarten.h"
#include "SysFkts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SysFkts, LanguageOfLocaleTable)
{
    // Only the German-speaking rows up to de_LI map to laGer. de_BE, fr_FR and the plain C locale
    // fall back to laEng, while every Italian and Portuguese region maps to its own language.
    const struct { const char *locale; TLanguage language; } cases[] = {
        {"de_DE", laGer}, {"de_CH", laGer}, {"de_AT", laGer}, {"de_LU", laGer}, {"de_LI", laGer},
        {"de_BE", laEng}, {"it_IT", laIta}, {"it_CH", laIta}, {"fr_FR", laEng}, {"en_US", laEng},
        {"pt_PT", laPor}, {"pt_BR", laPor}, {"C", laEng},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageOfLocale(QLocale(c.locale)), c.language) << c.locale;
}

TEST(SysFkts, VersionLines)
{
    // The parts are joined as WINDOWS, the platform, major.minor.build, then an arrow and the
    // service pack text.
    EXPECT_EQ(VersionText("NT", 5, 1, 2600, "Service Pack 3"), "WINDOWS NT 5.1.2600 -> Service Pack 3");
    EXPECT_TRUE(WindowsVersionText().startsWith("WINDOWS "));
    // The running test binary's version must equal the build's OXA_VERSION, and a file that does
    // not exist gives an empty string.
    EXPECT_EQ(FileVersionText(QCoreApplication::applicationFilePath()), OXA_VERSION);
    EXPECT_EQ(FileVersionText("/nonexistent/file"), "");
}

TEST(SysFkts, AllCharsInTellsAddressesFromNames)
{
    const QString addressChars = "0123456789.";
    EXPECT_TRUE(AllCharsIn("192.168.0.10", addressChars));
    EXPECT_FALSE(AllCharsIn("10.0.0.1a", addressChars));
    // An empty text has no character outside the set, so it passes.
    EXPECT_TRUE(AllCharsIn("", addressChars));
}

TEST(SysFkts, FileDates)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Times before 1980 are raised to 1980-01-01 00:00, an invalid time becomes the current time
    // (checked with five seconds of slack), and a normal time passes unchanged.
    EXPECT_EQ(SafeFileDateTime(QDateTime::fromSecsSinceEpoch(0)), QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
    EXPECT_LE(qAbs(SafeFileDateTime(QDateTime()).secsTo(now)), 5);
    const QDateTime known(QDate(2020, 5, 6), QTime(7, 8, 9));
    EXPECT_EQ(SafeFileDateTime(known), known);

    QTemporaryDir dir;
    const QString name = dir.filePath("f.txt");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(known, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(FileDateText(name), DateTimeText(known));
    // For a missing file the default call still gives some text, while passing false gives an
    // empty string.
    EXPECT_FALSE(FileDateText(dir.filePath("missing")).isEmpty());
    EXPECT_EQ(FileDateText(dir.filePath("missing"), false), "");
    EXPECT_FALSE(WindowsUserName().isEmpty());
}

TEST(SysFkts, ShortDateFormatGetsFourDigitYears)
{
    // Of these four formats only dd.MM.yy is widened; d.M.yy and dd/MM/yy keep their two-digit
    // years.
    EXPECT_EQ(WidenedDateFormat("dd.MM.yy"), "dd.MM.yyyy");
    EXPECT_EQ(WidenedDateFormat("d.M.yy"), "d.M.yy");
    EXPECT_EQ(WidenedDateFormat("dd/MM/yy"), "dd/MM/yy");
    EXPECT_EQ(WidenedDateFormat("dd.MM.yyyy"), "dd.MM.yyyy");
    const QString saved = ShortDateFormat();
    SetShortDateFormat("dd.MM.yyyy");
    EXPECT_TRUE(DateTimeText(QDateTime(QDate(2024, 3, 9), QTime(7, 5, 4))).startsWith("09.03.2024 "));
    SetShortDateFormat(saved);
    EXPECT_FALSE(LongTimeFormat().contains('t'));
}

// The dates the programs write themselves name months and days in the program's language.
TEST(SysFkts, DateTimeTextSpeaksTheProgramsLanguage)
{
    const QString saved = ShortDateFormat();
    SetShortDateFormat("d MMMM yyyy");
    const QDateTime when(QDate(2026, 12, 16), QTime(1, 2, 3));
    const struct { TLanguage language; const char *month; } months[] = {
        {laEng, "December"}, {laIta, "dicembre"}, {laPor, "dezembro"}, {laGer, "Dezember"}};
    for (const auto &m : months) {
        // The program locale is switched to each language before formatting, and after the loop it
        // is left at the German one.
        SetProgramLocale(InterfaceLocale(m.language));
        EXPECT_TRUE(DateTimeText(when).startsWith(QString("16 ") + m.month + " 2026 ")) << DateTimeText(when).toStdString();
    }
    SetShortDateFormat(saved);
}

TEST(Guard, SecondCopyGetsTheMessageAndFirstKeepsRunning)
{
    // The process id in the name keeps parallel test runs from sharing a lock.
    const QString name = QString("OXAguardtest%1").arg(QCoreApplication::applicationPid());
    InstanceLock first(name);
    ASSERT_TRUE(first.tryLock());
    QString notice;
    // While first holds the lock, the guard returns false and reports through the callback.
    EXPECT_FALSE(NichtDoppelStarten(name, [&](const QString &m) { notice = m; }));
    EXPECT_EQ(notice, QString("Application >%1< is already running").arg(name));
    EXPECT_TRUE(first.isLocked());

    first.unlock();
    notice.clear();
    EXPECT_TRUE(NichtDoppelStarten(name, [&](const QString &m) { notice = m; }));
    EXPECT_TRUE(notice.isEmpty());
    // A fresh lock on the same name fails because the successful guard call took the lock.
    EXPECT_FALSE(InstanceLock(name).tryLock());   // the guard now holds it
}

TEST(Guard, ALockFileThatCannotBeMadeIsNamedNotTakenForASecondCopy)
{
    QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // Pointing XDG_RUNTIME_DIR at a temporary folder makes lockFilePath resolve there.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString name = "OXAguardfolder";
    // A folder where the lock file should be: no file can be opened there, whatever the rights.
    ASSERT_TRUE(QDir().mkpath(InstanceLock::lockFilePath(name)));
    QString notice;
    EXPECT_FALSE(NichtDoppelStarten(name, [&](const QString &m) { notice = m; }));
    EXPECT_TRUE(notice.startsWith(QString("Application >%1< cannot create its lock file %2: ")
                                      .arg(name, InstanceLock::lockFilePath(name)))) << notice.toStdString();
    EXPECT_FALSE(notice.contains("already running"));
    qputenv("XDG_RUNTIME_DIR", saved);
}

} // namespace
