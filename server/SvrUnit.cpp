/*
 * Puts the numbered caption and hint texts on the server window's controls and menus, and opens
 * the current language's help file. Each setter takes both texts for number n from ProgramTexts.
 * ApplyMenuTexts walks ServerMenuTexts, finds each entry by object name and also stores its help
 * context as a property, which HelpContextOf reads back for F1.
 */
#include "SvrUnit.h"

#include "IniFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace SvrUnit {

namespace {

template <typename Control>
void SetHint(Control *control, const QString &hint)
{
    control->setToolTip(hint);
    control->setStatusTip(hint);
}

// Caption and hint of a label, the control its accelerator focuses, and that control's hint.
void LabelFor(QLabel *label, QWidget *control, int n)
{
    label->setText(CaptionText(n));
    SetHint(label, HintText(n));
    label->setBuddy(control);
    SetHint(control, HintText(n));
}

} // namespace

// Each component must equal the objectName of an action or menu under the window, or
// ApplyMenuTexts skips the entry. The first number is the text number and the second the help
// context.
const std::array<MenuText, 33> ServerMenuTexts = {{
    {"Datei", 1, 100},
    {"Neu", 2, 110},
    {"Oeffne", 3, 120},
    {"Speichern1", 4, 130},
    {"Speichernunter1", 5, 140},
    {"Drucken1", 6, 150},
    {"Automatischbeenden1", 7, 160},
    {"Beenden1", 8, 170},
    {"Bearbeiten1", 10, 300},
    {"Undo1", 11, 210},
    {"Ausschneiden1", 12, 220},
    {"Kopieren1", 13, 230},
    {"Einfgen1", 14, 240},
    {"Lschen1", 15, 250},
    {"Suchen1", 16, 260},
    {"Ersetzen1", 17, 270},
    {"AllesMarkieren1", 18, 280},
    {"DatenUebertragung", 30, 400},
    {"Konfigurieren", 31, 410},
    {"Einstellungspeichern1", 32, 450},
    {"bertragungabbrechen1", 33, 460},
    {"Autoabgleich1", 34, 470},
    {"Optionen1", 40, 500},
    {"ProtokollFile", 41, 510},
    {"ProtokollMemo", 42, 520},
    {"Sprache1", 43, 0},
    {"Deutsch1", 44, 0},
    {"Englisch1", 45, 0},
    {"Italienisch1", 46, 0},
    {"Portugiesisch1", 47, 0},
    {"Hilfe1", 50, 600},
    {"Inhalt", 51, 610},
    {"Info1", 53, 640},
}};

void SetLanguage(TLanguage language)
{
    SetProgramLanguage(language);
    ApplyTextBases(ProgramLanguage());
}

void MenuItemTexts(QAction *item, int n)
{
    item->setText(CaptionText(n));
    SetHint(item, HintText(n));
}

void BitBtnTexts(QPushButton *button, int n)
{
    button->setText(CaptionText(n));
    SetHint(button, HintText(n));
}

void CheckBoxTexts(QCheckBox *box, int n)
{
    box->setText(CaptionText(n));
    SetHint(box, HintText(n));
}

void ToolButtonTexts(QAction *button, int n, bool enabled, bool withCaption)
{
    if (withCaption)
        button->setText(CaptionText(n));
    SetHint(button, HintText(n));
    button->setEnabled(enabled);
}

void LabelEditTexts(QLabel *label, QLineEdit *edit, int n)
{
    LabelFor(label, edit, n);
}

void LabelComboTexts(QLabel *label, QComboBox *combo, int n)
{
    LabelFor(label, combo, n);
}

void LabelListBoxTexts(QLabel *label, QListWidget *list, int n)
{
    LabelFor(label, list, n);
}

void LabelEditUpDownTexts(QLabel *label, QSpinBox *edit, int max, int min, int n)
{
    LabelFor(label, edit, n);
    edit->setRange(min, max);
}

void RadioGroupTexts(QGroupBox *group, int n, int count)
{
    group->setTitle(CaptionText(n));
    SetHint(group, HintText(n));
    // Only direct children count, in the order findChildren returns them. Buttons past count are
    // left alone, and so is a count past the number of buttons.
    const QList<QRadioButton *> items = group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    for (int i = 1; i <= count && i <= items.size(); ++i)
        items.at(i - 1)->setText(CaptionText(n + i));
}

void ApplyMenuTexts(QWidget *window)
{
    for (const MenuText &entry : ServerMenuTexts) {
        // Submenus such as Sprache1 carry their name on the QMenu, so its menuAction takes the
        // texts.
        QAction *item = window->findChild<QAction *>(entry.component);
        if (item == nullptr) {
            if (const auto *menu = window->findChild<QMenu *>(entry.component))
                item = menu->menuAction();
        }
        if (item == nullptr)
            continue;
        MenuItemTexts(item, entry.n);
        // An action with context 0 gets no property, so an open menu highlighting it yields 0.
        if (entry.helpContext != 0)
            item->setProperty(HelpContextProperty, entry.helpContext);
    }
}

bool SwitchLanguage(TLanguage language, IniFile &settings)
{
    SetLanguage(language);
    // The stored value is ProgramLanguage() after the switch, not the argument itself.
    return settings.WriteInteger("PROGRAMM", "LANGUAGE", ProgramLanguage());
}

QString HelpFileName(TLanguage language)
{
    return ::HelpFileName({"DULANIPGER.HLP", "DULANIPGB.HLP", "DULANIPITA.HLP", "DULANIPPOR.HLP"}, language);
}

int HelpContextOf(const QWidget *control)
{
    // An open menu with no highlighted item falls through to the walk up its parents.
    if (const auto *menu = qobject_cast<const QMenu *>(control)) {
        if (menu->activeAction() != nullptr)
            return menu->activeAction()->property(HelpContextProperty).toInt();
    }
    // A null control, such as when no widget has the focus, yields 0.
    for (const QWidget *w = control; w != nullptr; w = w->parentWidget()) {
        const QVariant context = w->property(HelpContextProperty);
        if (context.isValid())
            return context.toInt();
    }
    return 0;
}

QString ShowHelp(int context)
{
    const QString file = HelpFilePath(HelpFileName(ProgramLanguage()));
    // Text 179 names the missing file in place of its %s.
    if (!QFileInfo(file).isFile())
        return CaptionText(179).replace(QLatin1String("%s"), file);
    QDesktopServices::openUrl(HelpUrl(file, HelpTopic(context)));
    return QString();
}

QString ApplicationHelp()
{
    // An open popup menu takes precedence over the focused widget.
    const QWidget *popup = QApplication::activePopupWidget();
    return ShowHelp(HelpContextOf(popup != nullptr ? popup : QApplication::focusWidget()));
}

} // namespace SvrUnit
