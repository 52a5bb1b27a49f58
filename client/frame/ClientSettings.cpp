/*
 * Turns the command line and the PROGRAMM settings into plain values: the settings file, the
 * start-up script and action, the port and its mode, the main window's bounds, the timer periods
 * and the language. It also writes the defaults of a new file. Of these functions, only
 * WriteNewSettings changes the settings file.
 */
#include "ClientSettings.h"

#include "IniFile.h"
#include "OXAunit.h"
#include "ProgramFolder.h"
#include "ProgramTexts.h"

#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

QString FileNameOnly(const QString &path)
{
    // Both separators are tried, so a Windows path also loses its folder: "C:\a\b/x.ini" gives
    // "x.ini". With neither separator, cut is -1 and the whole text is kept.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString WithIniExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is replaced: "cfg.ini" and "cfg" both become "cfg.INI", and
    // "a.b.ini" becomes "a.b.INI".
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".INI");
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments, const QString &settingsFolder, const QString &programName)
{
    CommandLine result;
    result.settingsFileName = ProgramFolder::findCaseInsensitive(settingsFolder, programName + QStringLiteral(".INI"));
    for (const QString &argument : arguments) {
        const QString upper = argument.toUpper();
        if (upper.contains(QLatin1String(".INI"))) {
            // A later .INI argument replaces the file name of an earlier one.
            result.settingsFileName =
                ProgramFolder::findCaseInsensitive(settingsFolder, WithIniExtension(FileNameOnly(argument)));
            result.startupAction += saDesktop;
        } else if (upper.contains(QLatin1String(".TXT")) && QFileInfo(argument).isFile()) {
            result.scriptFileName = argument;
            // The actions add up: an .INI argument and an existing .TXT argument give 1 + 10 = 11.
            result.startupAction += saScript;
        }
    }
    return result;
}

PortSetting ParsePortSetting(const QString &text, bool hasAuthUser)
{
    PortSetting result;
    bool ok = false;
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    // Only the text before a semicolon is trimmed. A port of "abc" or "70000" leaves the default
    // 1700.
    const int port = (semicolon < 0 ? text : text.left(semicolon).trimmed()).toInt(&ok);
    if (ok && port >= 1 && port <= 65535)
        result.port = port;
    if (semicolon >= 0) {
        const QString word = text.mid(semicolon + 1);
        // The word is compared without case but untrimmed, so "1700;wut" gives mode 1 while "1700;
        // WUT" stays at mode 0.
        if (word.compare(QLatin1String("WUT"), Qt::CaseInsensitive) == 0)
            result.mode = 1;
        else if (word.compare(QLatin1String("DULANSTART"), Qt::CaseInsensitive) == 0)
            result.mode = 2;
    }
    if (result.mode == 0 && hasAuthUser)
        result.mode = 10;
    return result;
}

std::array<int, 4> ParsePosition(const QString &text)
{
    std::array<int, 4> fields{};
    QString rest = text;
    for (int &field : fields)
        field = CutField(rest, QLatin1Char(';')).toInt();
    return fields;
}

QRect MainWindowBounds(const QString &savedPosition, const QList<QRect> &screens)
{
    const auto [top, left, width, height] = ParsePosition(savedPosition);
    // A size no window can have would overflow the rectangle's arithmetic.
    const bool sized = width > 0 && height > 0 && width <= QWIDGETSIZE_MAX && height <= QWIDGETSIZE_MAX
        && std::abs(qint64(left)) <= QWIDGETSIZE_MAX && std::abs(qint64(top)) <= QWIDGETSIZE_MAX;
    const QRect saved = sized ? QRect(left, top, width, height) : QRect();
    const QRect *home = nullptr;
    int64_t homeOverlap = 0;
    if (sized) {
        for (const QRect &screen : screens) {
            const QRect common = screen.intersected(saved);
            // The area is taken in 64 bits. The strict comparison keeps the first of equally
            // overlapped screens, and a rectangle touching no screen leaves home null.
            const int64_t overlap = int64_t(common.width()) * common.height();
            if (overlap > homeOverlap) {
                home = &screen;
                homeOverlap = overlap;
            }
        }
    }
    if (home) {
        // The size is bounded first, so each clamp's upper limit is never below its lower one.
        // Example: a saved "10;-20;800;600" on a 1920x1080 screen at 0,0 keeps 800x600 and moves
        // left from -20 to 0, while top stays 10.
        QRect fitted(saved.topLeft(), saved.size().boundedTo(home->size()));
        fitted.moveLeft(std::clamp(fitted.left(), home->left(), home->right() + 1 - fitted.width()));
        fitted.moveTop(std::clamp(fitted.top(), home->top(), home->bottom() + 1 - fitted.height()));
        return fitted;
    }
    if (screens.isEmpty())
        return sized ? saved : QRect(0, 0, 640, 480);
    const QRect screen = screens.first();
    // For example, a 1920x1080 first screen gives 1280x720, centred on it.
    QRect bounds(0, 0, screen.width() * 2 / 3, screen.height() * 2 / 3);
    bounds.moveCenter(screen.center());
    return bounds;
}

TimingSettings ReadTimingSettings(const IniFile &settings)
{
    TimingSettings timing;
    timing.timer = settings.ReadInteger(ProgramSection, QStringLiteral("TIMER"), timing.DefaultTimer, 1, 60000);
    timing.replyTimeout = settings.ReadInteger(ProgramSection, QStringLiteral("OXATIMEOUT"), timing.DefaultReplyTimeout,
                                               100, 3600000);
    return timing;
}

TLanguage LanguageSetting(int value)
{
    return LanguageFromSetting(value, DefaultLanguage());
}

bool WriteNewSettings(IniFile &settings, TLanguage language)
{
    // The && chain stops at the first failed write, so the later keys stay unwritten.
    return settings.WriteString(ProgramSection, QStringLiteral("HOST"), QStringLiteral("LocalHost"))
        && settings.WriteInteger(ProgramSection, QStringLiteral("OXATIMEOUT"), 20000)
        && settings.WriteInteger(ProgramSection, QStringLiteral("LANGUAGE"), language)
        && settings.WriteString(ProgramSection, QStringLiteral("TCPIPPORT"), QStringLiteral("1700;DULANSTART"))
        && settings.WriteString(QStringLiteral("HOSTS"), QStringLiteral("Local"), QStringLiteral("LocalHost;1700;DULANSTART"));
}
