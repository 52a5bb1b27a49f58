/*
 * Unit tests for the credential helpers and for HOSTS entries. They cover splitting and joining
 * "user//password//domain", base64 and the brace-wrapped form, the login line, and protected
 * storage. Protected storage uses a 32-byte per-user key file under XDG_CONFIG_HOME. The tests
 * also cover parsing a HOSTS value into host, port and mode, validating dialog input, picking a
 * connection target, upgrading older stored forms, and starting the LAN server. ScratchConfig
 * gives each test its own key folder, so key files never mix between tests.
 */
#include "Credentials.h"
#include "HostEntries.h"
#include "Clock.h"
#include "IniFile.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Points the per-user key into a scratch folder for the test's lifetime.
class ScratchConfig
{
public:
    // Saves the previous XDG_CONFIG_HOME value, points it at a temporary folder, and puts the
    // saved value back in the destructor.
    ScratchConfig() : m_old(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8()); }
    ~ScratchConfig() { qputenv("XDG_CONFIG_HOME", m_old); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Gives an empty array when the file cannot be opened.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(Credentials, SplitAndJoin)
{
    // A value splits at "//" into at most three parts: anything past the second separator stays in
    // the domain, as in "d//x", and missing parts are empty.
    struct Case { const char *joined; CredentialParts parts; };
    const Case cases[] = {
        {"u//p//d", {"u", "p", "d"}},
        {"u//p", {"u", "p", ""}},
        {"u", {"u", "", ""}},
        {"u//p//d//x", {"u", "p", "d//x"}},
        {"", {"", "", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCredentials(c.joined), c.parts) << c.joined;
    EXPECT_EQ(JoinCredentials({"u", "p", "d"}), "u//p//d");
    // Joining always writes both separators, even when the domain is empty.
    EXPECT_EQ(JoinCredentials({"u", "p", ""}), "u//p//");
}

TEST(Credentials, Base64AndWrapping)
{
    EXPECT_EQ(Base64Encode(""), "");
    EXPECT_EQ(Base64Encode("f"), "Zg==");
    EXPECT_EQ(Base64Encode("fo"), "Zm8=");
    EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
    // Decoding skips characters outside the base64 alphabet, such as the space, CR, LF and the
    // punctuation in the next case.
    EXPECT_EQ(Base64Decode("Zm9v YmE=\r\n"), "fooba");
    EXPECT_EQ(Base64Decode("Z!m@8#="), "fo");
    EXPECT_EQ(UnwrapCredential("{dS8vcC8vZC8vT1hBd2lu}"), "u//p//d//OXAwin");
    // Only a value that starts with '{' and ends with '}' is unwrapped; anything else comes back
    // unchanged.
    for (const char *unchanged : {"{", "x{dQ==}", "abc", "{}x"})
        EXPECT_EQ(UnwrapCredential(unchanged), unchanged);
    EXPECT_EQ(UnwrapCredential("{}"), "");
    // A round trip keeps non-ASCII text intact.
    EXPECT_EQ(UnwrapCredential(WrapCredential(QString::fromUtf8("Müller//pä"))), QString::fromUtf8("Müller//pä"));
}

TEST(Credentials, LoginLineCarriesTheWrappedJoinedTextAndTheProgram)
{
    // The wrapped text is the joined parts plus "//" and the program name, after "serverlogin:"
    // and before a newline.
    EXPECT_EQ(LoginText({"u", "p", "d"}, "OXAwin"), QByteArray("serverlogin:{dS8vcC8vZC8vT1hBd2lu}\n"));
}

TEST(Credentials, ProtectedFormRoundTripsAndHidesTheText)
{
    ScratchConfig config;
    // ProtectCredential gives an empty optional when it cannot protect the value.
    const auto stored = ProtectCredential("secret-pass");
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(IsProtectedCredential(*stored));
    EXPECT_FALSE(stored->contains("secret"));
    EXPECT_EQ(ReadCredential(*stored), QString("secret-pass"));
    EXPECT_NE(ProtectCredential("secret-pass"), stored);   // fresh nonce each time
    const QString keyFile = config.path("OXAwin/userkey");
    EXPECT_EQ(fileBytes(keyFile).size(), 32);
    // The key file must not be readable by the group or by others.
    EXPECT_EQ(QFile::permissions(keyFile) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    QString tampered = *stored;
    // Changes one character near the end to 'A', or to 'B' if it already was 'A', so the stored
    // form is always altered; ReadCredential then gives no value rather than wrong text.
    tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(ReadCredential(tampered).has_value());
    // Older wrapped values and clear text still read.
    EXPECT_EQ(ReadCredential("{dQ==}"), QString("u"));
    EXPECT_EQ(ReadCredential("plain"), QString("plain"));
}

TEST(Credentials, UnreadableKeyNeverFallsBackToClearText)
{
    ScratchConfig config;
    QDir().mkpath(config.path("OXAwin"));
    QFile bad(config.path("OXAwin/userkey"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A key file of the wrong length makes protection fail rather than store the value as clear
    // text.
    bad.write("short");
    bad.close();
    EXPECT_FALSE(ProtectCredential("secret").has_value());
}

TEST(HostEntries, ParseModesAndListLines)
{
    struct Case { const char *value; const char *host; int port; ConnectionMode mode; const char *line; };
    // The host and the port are trimmed. A missing or non-numeric port gives 0. The third field
    // picks the mode case-insensitively, and a braced third field is shown in the list line as " +
    // Passwd".
    const Case cases[] = {
        {"LocalHost;1700;DULANSTART", "LocalHost", 1700, ModeLanStart, "X=LocalHost;1700;DULANSTART"},
        {" plant ; 1701 ;wut", "plant", 1701, ModeWut, "X= plant ; 1701 ;wut"},
        {"10.1.1.5;1700;DulanStart", "10.1.1.5", 1700, ModeLanStart, "X=10.1.1.5;1700;DulanStart"},
        {"10.1.1.5;1700;{dQ==}", "10.1.1.5", 1700, ModeAuthenticated, "X=10.1.1.5;1700 + Passwd"},
        {"h;abc", "h", 0, ModePlain, "X=h;abc"},
        {"h", "h", 0, ModePlain, "X=h"},
    };
    for (const Case &c : cases) {
        const HostEntry e = ParseHostEntry(c.value);
        EXPECT_EQ(e.host, c.host) << c.value;
        EXPECT_EQ(e.port, c.port) << c.value;
        EXPECT_EQ(ModeOfThirdField(e.third), c.mode) << c.value;
        EXPECT_EQ(HostListLine("X", c.value), c.line) << c.value;
    }
    // Only dotted numeric addresses count as host addresses.
    EXPECT_TRUE(IsHostAddress("192.168.0.10"));
    EXPECT_FALSE(IsHostAddress("10.0.0.1a"));
    EXPECT_FALSE(IsHostAddress(""));
}

TEST(HostEntries, DialogChecksReportEveryFailureTogether)
{
    EXPECT_TRUE(HostEntryErrors("n", "h", 1).isEmpty());
    EXPECT_TRUE(HostEntryErrors("n", "h", 65535).isEmpty());
    // Every failed check is reported, in the order name, host, port; the port must lie in
    // 1..65535.
    EXPECT_EQ(HostEntryErrors("", "", 0),
              QStringList({"Name <> \"\" !", "Host <> \"\" !", "1 <= Port <= 65535 !"}));
    EXPECT_EQ(HostEntryErrors("n", "h", 65536), QStringList({"1 <= Port <= 65535 !"}));
    // Each of these names breaks an INI line and yields exactly one error.
    for (const char *bad : {"a=b", "[x", ";x", "a\nb"})
        EXPECT_EQ(HostEntryErrors(bad, "h", 1).size(), 1) << bad;
}

TEST(HostEntries, SelectHostIgnoresBadEntriesAndReadsCredentials)
{
    ScratchConfig config;
    QTemporaryDir dir;
    IniFile ini(dir.filePath("OXAwin.INI"));
    ini.WriteString("HOSTS", "Zero", "h;0");
    ini.WriteString("HOSTS", "Big", "h;70000");
    ini.WriteString("HOSTS", "NoHost", " ;1700");
    ini.WriteString("HOSTS", "Plant", "10.1.1.5;1700;{dS8vcC8vZA==}");
    ini.WriteString("HOSTS", "Com", "com-server;4000;wut");
    // Port 0, a port out of range, a blank host and a missing entry all give no target.
    for (const char *ignored : {"Zero", "Big", "NoHost", "Missing"})
        EXPECT_FALSE(SelectHostTarget(ini, ignored).has_value()) << ignored;

    // The lookup ignores case and keeps the name as it was asked for; a numeric address goes to
    // hostAddress, leaving hostName empty.
    const auto plant = SelectHostTarget(ini, "plant");
    ASSERT_TRUE(plant.has_value());
    EXPECT_EQ(plant->entryName, "plant");
    EXPECT_EQ(plant->hostAddress, "10.1.1.5");
    EXPECT_TRUE(plant->hostName.isEmpty());
    EXPECT_EQ(plant->mode, ModeAuthenticated);
    EXPECT_EQ(plant->credentials, (CredentialParts{"u", "p", "d"}));
    const auto com = SelectHostTarget(ini, "Com");
    ASSERT_TRUE(com.has_value());
    EXPECT_EQ(com->hostName, "com-server");
    EXPECT_EQ(com->port, 4000);
    EXPECT_EQ(com->mode, ModeWut);
}

TEST(HostEntries, OldCredentialFormsAreUpgradedAndNoClearTextStays)
{
    ScratchConfig config;
    QTemporaryDir dir;
    IniFile ini(dir.filePath("OXAwin.INI"));
    ini.WriteString("PROGRAMM", "AUTHUSER", "operator");
    ini.WriteString("PROGRAMM", "AUTHPASS", WrapCredential("topsecret"));
    ini.WriteString("HOSTS", "Plant", "10.1.1.5;1700;" + WrapCredential("u//hidden//d"));
    ini.WriteString("HOSTS", "Local", "LocalHost;1700;DULANSTART");
    ASSERT_TRUE(UpgradeStoredCredentials(ini));

    // The raw file is searched so that no old clear or wrapped text survives anywhere, while the
    // non-credential entry stays as written.
    const QByteArray bytes = fileBytes(ini.FileName());
    for (const char *secret : {"operator", "topsecret", "hidden", "dS8v"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    EXPECT_TRUE(bytes.contains("Local=LocalHost;1700;DULANSTART"));
    IniFile again(ini.FileName());
    EXPECT_EQ(ReadCredential(again.ReadString("PROGRAMM", "AUTHPASS", "")), QString("topsecret"));
    const auto plant = SelectHostTarget(again, "Plant");
    ASSERT_TRUE(plant.has_value());
    EXPECT_EQ(plant->credentials, (CredentialParts{"u", "hidden", "d"}));
    const QString stored = again.ReadString("PROGRAMM", "AUTHUSER", "");
    // A second upgrade leaves values that are already protected unchanged.
    ASSERT_TRUE(UpgradeStoredCredentials(again));
    EXPECT_EQ(again.ReadString("PROGRAMM", "AUTHUSER", ""), stored);   // protected ones stay as they are
}

TEST(HostEntries, LanServerIsStartedFromTheGivenFolderAndWaitedFor)
{
    QTemporaryDir dir;
    FakeClock fake;
    setProgramClock(&fake);
    // Without a DULANIP file in the folder nothing starts, and the clock is not paused.
    EXPECT_FALSE(StartLanServer(dir.path()));   // nothing to start
    EXPECT_EQ(fake.paused, 0);

    // A stand-in server that notes its working folder.
    QFile script(dir.filePath("DULANIP"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script records its working folder and where its standard error points.
    script.write("#!/bin/sh\npwd > started\nreadlink /proc/$$/fd/2 > output\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    EXPECT_TRUE(StartLanServer(dir.path()));
    // Starting the server pauses the program clock for 2000 ms, which the fake clock records
    // instead of sleeping.
    EXPECT_EQ(fake.paused, 2000);
    // Puts back the program clock so later tests do not see the fake one.
    setProgramClock(nullptr);

    WaitFor([&] { return QFile::exists(dir.filePath("started")); });
    // The canonical path is compared because the temporary folder's path may pass through symbolic
    // links.
    EXPECT_EQ(fileBytes(dir.filePath("started")).trimmed(), QDir(dir.path()).canonicalPath().toUtf8());
    WaitFor([&] { return !fileBytes(dir.filePath("output")).isEmpty(); });
    EXPECT_TRUE(fileBytes(dir.filePath("output")).trimmed().endsWith("/dev/null"));   // not our output
}
