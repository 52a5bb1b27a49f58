/*
 * Maps locales to the four interface languages and back, and keeps two program-wide settings in
 * function-local statics: the program's locale and its short date format. DateTimeText joins them:
 * names come from the program's locale, the date format from the stored format and the time format
 * from the current default locale. The remaining functions build version texts, file date texts
 * and the user name from the system.
 */
#include "SysFkts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <array>
#include <utility>
#include <pwd.h>
#include <unistd.h>

bool AllCharsIn(const QString &text, const QString &chars)
{
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return chars.contains(c); });
}

TLanguage LanguageOfLocale(const QLocale &locale)
{
    const QLocale::Territory t = locale.territory();
    switch (locale.language()) {
    case QLocale::German:
        // German spoken outside these territories gives English.
        if (t == QLocale::Germany || t == QLocale::Switzerland || t == QLocale::Austria
            || t == QLocale::Luxembourg || t == QLocale::Liechtenstein)
            return laGer;
        return laEng;
    case QLocale::Italian:
        return t == QLocale::Italy || t == QLocale::Switzerland ? laIta : laEng;
    case QLocale::Portuguese:
        // Portuguese of any territory, Brazil included, gives laPor.
        return laPor;
    default:
        return laEng;
    }
}

QLocale InterfaceLocale(TLanguage language)
{
    static const std::array<std::pair<QLocale::Language, QLocale::Territory>, 4> homes = {
        {{QLocale::German, QLocale::Germany},
         {QLocale::English, QLocale::UnitedKingdom},
         {QLocale::Italian, QLocale::Italy},
         {QLocale::Portuguese, QLocale::Portugal}}};
    // A value beyond the table falls back to the last entry, Portuguese.
    const auto &[speech, home] = homes.at(std::min<size_t>(language, homes.size() - 1));
    const QLocale own;
    // The default locale is kept when it speaks the language, so a Swiss German system keeps its
    // own German locale for laGer.
    return own.language() == speech ? own : QLocale(speech, home);
}

static QLocale &ProgramLocaleStore()
{
    // Built on first use, so it stays German until SetProgramLocale runs.
    static QLocale locale = InterfaceLocale(laGer);
    return locale;
}

QLocale ProgramLocale()
{
    return ProgramLocaleStore();
}

void SetProgramLocale(const QLocale &locale)
{
    ProgramLocaleStore() = locale;
}

TLanguage DefaultLanguage()
{
    return LanguageOfLocale(QLocale::system());
}

QString VersionText(const QString &platform, int major, int minor, int build, const QString &servicePack)
{
    return QStringLiteral("WINDOWS %1 %2.%3.%4 -> %5").arg(platform).arg(major).arg(minor).arg(build).arg(servicePack);
}

QString WindowsVersionText()
{
    // Any run of non-digits separates the numbers; missing parts read as 0, so "1.2-x" gives 1, 2,
    // 0.
    const QStringList numbers = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[^0-9]+")),
                                                                Qt::SkipEmptyParts);
    auto number = [&](int i) { return i < numbers.size() ? numbers.at(i).toInt() : 0; };
    return VersionText(QSysInfo::kernelType(), number(0), number(1), number(2), QSysInfo::prettyProductName());
}

QString FileVersionText(const QString &fileName)
{
    const QFileInfo file(fileName);
    const QFileInfo self(QCoreApplication::applicationFilePath());
    // Canonical paths make a link to the running program count as the program; any other file gets
    // an empty text.
    return file.exists() && file.canonicalFilePath() == self.canonicalFilePath() ? QStringLiteral(OXA_VERSION)
                                                                                  : QString();
}

QDateTime SafeFileDateTime(const QDateTime &fileTime)
{
    // An invalid time is replaced by the current time, and a time at the epoch's zero by the start
    // of 1980.
    if (!fileTime.isValid())
        return QDateTime::currentDateTime();
    if (fileTime.toSecsSinceEpoch() == 0)
        return QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    return fileTime;
}

QString FileDateText(const QString &fileName, bool substituteMissing)
{
    const QFileInfo file(fileName);
    if (!file.exists())
        return substituteMissing ? DateTimeText(QDateTime::currentDateTime()) : QString();
    // Without the substitute, the file's time is used as it is.
    return DateTimeText(substituteMissing ? SafeFileDateTime(file.lastModified()) : file.lastModified());
}

QString WindowsUserName()
{
    const passwd *pw = getpwuid(getuid());
    // getpwuid may give null, which gives an empty name; a found name is cut to 256 characters.
    return pw ? QString::fromLocal8Bit(pw->pw_name).left(256) : QString();
}

QString WidenedDateFormat(const QString &format)
{
    // "dd.MM.yy" becomes "dd.MM.yyyy"; shorter forms such as "d.M.yy" are left as they are.
    if (format.size() == 8 && format.mid(5, 3) == QLatin1String(".yy"))
        return format + QStringLiteral("yy");
    return format;
}

static QString &ProgramDateFormat()
{
    // Taken from the default locale on first use and kept until SetShortDateFormat replaces it.
    static QString format = QLocale().dateFormat(QLocale::ShortFormat);
    return format;
}

QString ShortDateFormat()
{
    return ProgramDateFormat();
}

void SetShortDateFormat(const QString &format)
{
    ProgramDateFormat() = format;
}

QString LongTimeFormat()
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // 't' is Qt's time-zone field; trimming drops the space it leaves behind.
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QString DateTimeText(const QDateTime &time)
{
    return ProgramLocale().toString(time, ShortDateFormat() + QLatin1Char(' ') + LongTimeFormat());
}
