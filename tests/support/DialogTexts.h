#pragma once
// What a window shows a person as text, and the checks of the language walk: every text comes
// from the program's language library, and no two controls of a window share a mnemonic.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The window title and the texts of its labels, buttons, group boxes, tabs and menu items.
QStringList ShownTexts(const QWidget *window);

// The shown texts that are no caption or hint of the library (captionText of 1..2999 in the
// language in use, "%s"/"%d" standing for any text), leaving out texts without a letter and those
// in allowed (names and data that no language translates).
QStringList TextsOutsideLibrary(const QWidget *window, const std::function<QString(int)> &captionText,
                                const std::function<QString(int)> &hintText, const QStringList &allowed = {});

// The mnemonic letters ('&x') that more than one visible control of the window uses.
QStringList SharedMnemonics(const QWidget *window);

// Labels that show a '&' as it stands: a mnemonic without a buddy to lead to.
QStringList LiteralAmpersands(const QWidget *window);

// Texts of the tool bar buttons that the window hides behind a tool bar's extension arrow.
QStringList HiddenToolButtons(const QWidget *window);
