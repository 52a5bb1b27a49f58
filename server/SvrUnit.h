#pragma once
// The LAN server's setters that put a caption and a hint on each kind of control, its menu
// texts, the language switch and its help files; the texts by number and the language state
// are the shared ones (ProgramTexts). A hint becomes the control's tool tip and status tip.

#include "ProgramTexts.h"
#include "SysFkts.h"

#include <QString>
#include <array>
#include <cstdint>

class IniFile;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;

namespace SvrUnit {

// The language becomes the program's and its text bases the texts' (ProgramTexts).
void SetLanguage(TLanguage language);

// Setters, one per kind of control.
void MenuItemTexts(QAction *item, int n);
void BitBtnTexts(QPushButton *button, int n);
void CheckBoxTexts(QCheckBox *box, int n);
void ToolButtonTexts(QAction *button, int n, bool enabled, bool withCaption);
void LabelEditTexts(QLabel *label, QLineEdit *edit, int n);
void LabelComboTexts(QLabel *label, QComboBox *combo, int n);
void LabelListBoxTexts(QLabel *label, QListWidget *list, int n);
// The edit keeps its value (clamped to the range), so re-labelling never changes a setting.
void LabelEditUpDownTexts(QLabel *label, QSpinBox *edit, int max, int min, int n);
// Items i-1 of the group's radio buttons get caption n + i.
void RadioGroupTexts(QGroupBox *group, int n, int count);

// The main window's menu: component name, text number and help context (0: none).
struct MenuText
{
    const char *component;
    int n;
    int helpContext;
};
extern const std::array<MenuText, 33> ServerMenuTexts;

// Every action or menu below window named as a component of the table gets its texts.
void ApplyMenuTexts(QWidget *window);

// A language item: the language becomes the program's and PROGRAMM LANGUAGE is written at once.
// False when the file could not be written (the switch still takes effect).
bool SwitchLanguage(TLanguage language, IniFile &settings);

// Help: one file per language in the program folder, the topic of a context as the fragment.
QString HelpFileName(TLanguage language);
// The help context of a control: its own or that of the nearest parent that has one; of an open
// menu, that of its highlighted item.
int HelpContextOf(const QWidget *control);
// Opens the topic in the current language's file; returns the status-bar text when the file is
// missing, otherwise an empty text.
QString ShowHelp(int context);
// F1: the topic of the open menu's item or of the control that has the focus.
QString ApplicationHelp();

} // namespace SvrUnit
