#pragma once
// System functions: language, versions, file dates, user name and the program-wide date format.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

enum TLanguage : uint8_t { laGer, laEng, laIta, laPor };

bool AllCharsIn(const QString &text, const QString &chars);   // true for an empty text

TLanguage LanguageOfLocale(const QLocale &locale);
TLanguage DefaultLanguage();                                   // of the system's locale
// The locale of an interface language: the system's where it speaks that language, else the
// language's home country's. The program's locale is that of its language (German until set):
// the dates the programs write themselves take its names of months and days.
QLocale InterfaceLocale(TLanguage language);
QLocale ProgramLocale();
void SetProgramLocale(const QLocale &locale);

QString VersionText(const QString &platform, int major, int minor, int build, const QString &servicePack);
QString WindowsVersionText();
QString FileVersionText(const QString &fileName);              // empty for a file without a version
QDateTime SafeFileDateTime(const QDateTime &fileTime);
// A missing file gives the current time, or an empty text without the substitute (the server's form).
QString FileDateText(const QString &fileName, bool substituteMissing = true);
QString WindowsUserName();

// The short date format of the whole program; a two-digit year "dd.MM.yy" is widened to four.
QString WidenedDateFormat(const QString &format);
QString ShortDateFormat();
void SetShortDateFormat(const QString &format);
QString LongTimeFormat();                                      // the locale's, without a time zone
QString DateTimeText(const QDateTime &time);               // month and day names in the program's language
