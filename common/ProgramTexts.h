#pragma once
// The program's language and its texts by number from the program's language library (DULANR
// or OXAwinR, whichever the program links), the help files and the file-dialog filters; the
// same rules for both programs. Caption n is library text CaptionBase + n, hint n is
// HintBase + n.

#include "SysFkts.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <cstdint>

// The language in use (German until it is set) and the text bases (German until
// ApplyTextBases runs).
TLanguage ProgramLanguage();
// Setting it also gives Qt's own texts (standard menus of text fields and windows) in that language,
// and the program's locale (SysFkts) that language's.
void SetProgramLanguage(TLanguage language);
// LANGUAGE read from a settings file; a value outside 0..3 gives the fallback.
TLanguage LanguageFromSetting(int value, TLanguage fallback = laGer);
uint16_t CaptionBaseOf(TLanguage language);
uint16_t CaptionBase();
uint16_t HintBase();
void ApplyTextBases(TLanguage language);

QString LoadText(int32_t id);   // library text id; empty when there is none
QString CaptionText(int n);
QString HintText(int n);

// The property that stands in for a control's or a menu item's help context.
constexpr const char *HelpContextProperty = "HelpContext";
// Help: the file of a language among a program's four names; where it is in the program folder
// (matched without regard to case); the topic (a context number or a name) as the fragment,
// none for the contents.
QString HelpFileName(const std::array<const char *, 4> &names, TLanguage language);
QString HelpFilePath(const QString &fileName);
QString HelpTopic(int context);   // 0: the contents
QUrl HelpUrl(const QString &file, const QString &topic);

// A filter of the form "Description (*.TXT)|*.TXT|..." as Qt's name filters
// "Description (*.TXT *.txt)": each pattern also in lower case, as names are matched without
// regard to case, and "*.*" as "*"; a description's own bracket of patterns is replaced.
QStringList NameFilters(const QString &filter);
