/*
 * Keeps the program's language and its caption base in file-level state and loads numbered texts
 * from the language library, converting them from the ANSI code page to Unicode.
 * SetProgramLanguage sets the language, the program's locale and Qt's own translations, but not
 * the text bases: ApplyTextBases must run separately before CaptionText and HintText take the new
 * language. The rest builds help file names, paths and URLs, and turns a pipe-separated filter
 * string into Qt name filters.
 */
#include "ProgramTexts.h"

#include "CodePage.h"
#include "ProgramFolder.h"
#include "StrLaden.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// German defaults; 30000 is CaptionBaseOf(laGer).
TLanguage g_language = laGer;
uint16_t g_captionBase = 30000;

} // namespace

TLanguage ProgramLanguage()
{
    return g_language;
}

void SetProgramLanguage(TLanguage language)
{
    g_language = LanguageFromSetting(language);
    SetProgramLocale(InterfaceLocale(g_language));
    // Qt's own texts (the context menus of text fields, a sub-window's system menu) follow too.
    static QTranslator qtTexts;
    // Without an application object, language and locale are still set but Qt's translations are
    // left alone.
    if (!QCoreApplication::instance())
        return;
    static const std::array<const char *, 4> names = {"qtbase_de", "qtbase_en", "qtbase_it", "qtbase_pt_BR"};
    // Removed first so the one static translator is never installed twice; if the load fails it
    // stays removed and Qt shows its untranslated texts.
    QCoreApplication::removeTranslator(&qtTexts);
    if (qtTexts.load(QLatin1String(names.at(size_t(g_language))), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

TLanguage LanguageFromSetting(int value, TLanguage fallback)
{
    return value >= laGer && value <= laPor ? TLanguage(value) : fallback;
}

uint16_t CaptionBaseOf(TLanguage language)
{
    // Each language gets 3000 numbers: laIta (2) gives 36000, its hint base 56000; laPor's 39000 +
    // 20000 = 59000 still fits in 16 bits.
    return uint16_t(30000 + 3000 * LanguageFromSetting(language));
}

uint16_t CaptionBase()
{
    return g_captionBase;
}

uint16_t HintBase()
{
    return uint16_t(g_captionBase + 20000);
}

void ApplyTextBases(TLanguage language)
{
    g_captionBase = CaptionBaseOf(language);
}

QString LoadText(int32_t id)
{
    return AnsiToUnicode(QByteArray::fromStdString(StrLadenText(id)));
}

QString CaptionText(int n)
{
    return LoadText(CaptionBase() + n);
}

QString HintText(int n)
{
    return LoadText(HintBase() + n);
}

QString HelpFileName(const std::array<const char *, 4> &names, TLanguage language)
{
    return QString::fromLatin1(names.at(LanguageFromSetting(language)));
}

QString HelpFilePath(const QString &fileName)
{
    return ProgramFolder::findCaseInsensitive(ProgramFolder::executableFolder(), fileName);
}

QString HelpTopic(int context)
{
    // 0 gives an empty topic, so HelpUrl sets no fragment and the help opens at its contents.
    return context == 0 ? QString() : QString::number(context);
}

QUrl HelpUrl(const QString &file, const QString &topic)
{
    QUrl url = QUrl::fromLocalFile(file);
    if (!topic.isEmpty())
        url.setFragment(topic);
    return url;
}

QStringList NameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Reads description and pattern pairs; a trailing description without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        const qsizetype bracket = description.lastIndexOf(QLatin1Char('('));
        // bracket > 0 keeps a description that is nothing but a bracket.
        if (bracket > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(bracket).trimmed();
        QStringList patterns;
        for (const QString &pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : pattern.trimmed();
            patterns << p;
            // "*.TXT" adds "*.txt", so "Text (*.TXT)|*.TXT" becomes "Text (*.TXT *.txt)".
            if (p.toLower() != p)
                patterns << p.toLower();
        }
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return result;
}
