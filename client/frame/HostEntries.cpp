/*
 * Parses and checks the "host;port;third" values of the HOSTS section, turns an entry into the
 * main window's current host, moves stored credentials into the protected form, and starts the LAN
 * server. ParseHostEntry splits a value and ModeOfThirdField sorts its third field into a
 * connection mode; SelectHostTarget combines both and reads credentials only for the authenticated
 * mode. UpgradeStoredCredentials uses the same split and sort to find credential fields, and
 * rewrites each in place behind its unchanged "host;port;" prefix.
 */
#include "HostEntries.h"
#include "Clock.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
const QString kHosts = QStringLiteral("HOSTS");
const QString kProgramm = QStringLiteral("PROGRAMM");

bool isModeWord(const QString &third)
{
    // Case-insensitive, the same words ModeOfThirdField knows.
    return third.compare(QStringLiteral("WUT"), Qt::CaseInsensitive) == 0
        || third.compare(QStringLiteral("DULANSTART"), Qt::CaseInsensitive) == 0;
}
} // namespace

HostEntry ParseHostEntry(const QString &value)
{
    HostEntry entry;
    // Example: "srv ;1700;WUT" gives host "srv", port 1700 and third "WUT"; "srv" gives port 0 and
    // an empty third; "srv;abc" gives port 0. The third field is not trimmed.
    const qsizetype first = value.indexOf(';');
    entry.host = value.left(first).trimmed();
    if (first < 0)
        return entry;
    const QString rest = value.mid(first + 1);
    const qsizetype second = rest.indexOf(';');
    bool ok = false;
    const int port = rest.left(second).trimmed().toInt(&ok);
    entry.port = ok ? port : 0;
    if (second >= 0)
        entry.third = rest.mid(second + 1);
    return entry;
}

// The comparison is exact apart from case, so " WUT" with a leading blank counts as credentials.
ConnectionMode ModeOfThirdField(const QString &third)
{
    if (third.isEmpty())
        return ModePlain;
    if (third.compare(QStringLiteral("WUT"), Qt::CaseInsensitive) == 0)
        return ModeWut;
    if (third.compare(QStringLiteral("DULANSTART"), Qt::CaseInsensitive) == 0)
        return ModeLanStart;
    return ModeAuthenticated;
}

bool IsHostAddress(const QString &host)
{
    if (host.isEmpty())
        return false;
    for (const QChar c : host)
        if (!c.isDigit() && c != '.')
            return false;
    return true;
}

// Example: "srv;1700;wut" shows "name=srv;1700;wut", "srv;1700;secret" shows "name=srv;1700 +
// Passwd", and "srv;1700;" shows "name=srv;1700". A value with fewer than two ';' is shown whole.
QString HostListLine(const QString &name, const QString &value)
{
    const qsizetype first = value.indexOf(';');
    if (first < 0)
        return name + '=' + value;
    const qsizetype second = value.indexOf(';', first + 1);
    if (second < 0)
        return name + '=' + value;
    const QString third = value.mid(second + 1);
    const QString shown = value.left(second);
    if (isModeWord(third))
        return name + '=' + shown + ';' + third;
    return name + '=' + shown + (third.isEmpty() ? QString() : QStringLiteral(" + Passwd"));
}

QStringList HostEntryErrors(const QString &name, const QString &host, int port)
{
    // Every check runs, so one call can return up to three lines.
    QStringList errors;
    if (name.isEmpty())
        errors << QStringLiteral("Name <> \"\" !");
    // A key the settings file cannot hold would be read back as another line.
    else if (name.contains('=') || name.contains('\r') || name.contains('\n') || name.startsWith('[')
             || name.startsWith(';'))
        errors << QStringLiteral("Name: \"=\" \"[\" \";\" !");
    if (host.isEmpty())
        errors << QStringLiteral("Host <> \"\" !");
    if (port < 1 || port > 65535)
        errors << QStringLiteral("1 <= Port <= 65535 !");
    return errors;
}

void CurrentHost::setHost(const QString &host)
{
    hostText = host;
    // Each call sets one of hostName and hostAddress and clears the other, so a switch between a
    // name and an address leaves no stale field.
    if (IsHostAddress(host)) {
        hostAddress = host;
        hostName.clear();
    } else {
        hostName = host;
        hostAddress.clear();
    }
}

std::optional<CurrentHost> SelectHostTarget(const IniFile &settings, const QString &entryName)
{
    // An entry that is not in HOSTS gives nothing.
    const auto value = settings.Value(kHosts, entryName);
    if (!value)
        return std::nullopt;
    const HostEntry entry = ParseHostEntry(*value);
    if (entry.host.isEmpty() || entry.port < 1 || entry.port > 65535)
        return std::nullopt;
    CurrentHost target;
    target.entryName = entryName;
    target.setHost(entry.host);
    target.port = entry.port;
    target.mode = ModeOfThirdField(entry.third);
    if (target.mode == ModeAuthenticated)
        target.credentials = SplitCredentials(ReadCredential(entry.third).value_or(QString()));
    return target;
}

bool UpgradeStoredCredentials(IniFile &settings)
{
    bool ok = true;
    // Empty and already protected values are left alone. A value that cannot be read or protected
    // is not written and turns the result false, but the remaining keys are still tried.
    auto upgrade = [&](const QString &section, const QString &key, const QString &prefix, const QString &stored) {
        if (stored.isEmpty() || IsProtectedCredential(stored))
            return;
        const auto plain = ReadCredential(stored);
        const auto protectedText = plain ? ProtectCredential(*plain) : std::nullopt;
        if (!protectedText) {
            ok = false;
            return;
        }
        ok = settings.WriteString(section, key, prefix + *protectedText) && ok;
    };
    for (const QString &key : {QStringLiteral("AUTHUSER"), QStringLiteral("AUTHPASS"), QStringLiteral("AUTHDOMAIN")})
        upgrade(kProgramm, key, QString(), settings.ReadString(kProgramm, key, QString()));
    for (const QString &name : settings.ReadSection(kHosts)) {
        const QString value = settings.ReadString(kHosts, name, QString());
        const HostEntry entry = ParseHostEntry(value);
        if (ModeOfThirdField(entry.third) != ModeAuthenticated)
            continue;
        // The prefix keeps everything up to the second ';'. Example: "srv;1700;abc" has its second
        // ';' at index 8, so the prefix is "srv;1700;". An authenticated entry always has a
        // non-empty third field, so that ';' exists.
        const qsizetype second = value.indexOf(';', value.indexOf(';') + 1);
        upgrade(kHosts, name, value.left(second + 1), entry.third);
    }
    return ok;
}

bool StartLanServer(const QString &programFolder)
{
    // The program is named by absolute path and must be executable there; PATH is never searched.
    const QString folder = QDir(programFolder).absolutePath();
    const QString program = QDir(folder).filePath(LanServerName);
    if (!QFileInfo(program).isExecutable())
        return false;
    // The server gets no terminal of ours: inherited output would keep whoever reads ours waiting.
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // startDetached lets the server outlive this QProcess object; the 2000 ms pause follows only a
    // successful start.
    if (!process.startDetached())
        return false;
    programClock().pause(2000);
    return true;
}
