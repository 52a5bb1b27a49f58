/*
 * Puts the client's numbered texts on Qt controls and holds small helpers that the station windows
 * share. Each Lang setter fetches a caption with CaptionText and a hint with HintText for one id,
 * writes the caption where that kind of control shows it, and puts the hint on both tool tip and
 * status tip; labels also get the control their accelerator focuses. The status helpers colour a
 * label and a panel and may raise a message box, and SetToolButtons sets the single program-wide
 * cursor together with the tool buttons. The print font size lives in one file-level variable that
 * ApplyFontSizeTexts and FontSizeChanged write and PrintFontSize reads. IntervalText and
 * IntervalSeconds convert between plain seconds and the minute or second forms of texts 140 and
 * 141.
 */
#include "ClientTexts.h"

#include "CodePage.h"
#include "IniFile.h"
#include "PlainTextBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

// Starts at 10, so PrintFontSize answers 10 until the font size combo has been filled or changed.
int g_printFontSize = 10;

constexpr int DefaultPrintFontSize = 10;

void SetHint(QWidget *control, const QString &hint)
{
    control->setToolTip(hint);
    control->setStatusTip(hint);
}

void SetHint(QAction *action, const QString &hint)
{
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

// The caption goes where each kind of widget shows text; any widget that is not a label, button or
// group box gets it as its window title instead.
void SetCaption(QWidget *control, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(control))
        box->setTitle(text);
    else
        control->setWindowTitle(text);
}

// Caption and hint of a label, and the control its accelerator focuses.
void LabelFor(QLabel *label, QWidget *buddy, int id)
{
    LangControl(label, id);
    label->setBuddy(buddy);
}

// The limits of a 16-bit signed value: a max of 40000 becomes 32767.
int ClampToSmallint(int value)
{
    return std::clamp(value, -32768, 32767);
}

// titleId gives the window title, id+2 the file name offered and id+3 the filter text, whose
// spaces are removed before NameFilters splits it. The default suffix comes from the offered name,
// so "grid.tab" gives "tab".
void SetFileDialogTexts(QFileDialog *dialog, int titleId, int id)
{
    dialog->setWindowTitle(CaptionText(titleId));
    const QString fileName = CaptionText(id + 2);
    QString filter = CaptionText(id + 3);
    filter.remove(QLatin1Char(' '));
    const QStringList filters = NameFilters(filter);
    dialog->setNameFilters(filters);
    if (!filters.isEmpty())
        dialog->selectNameFilter(filters.first());
    dialog->setDefaultSuffix(QFileInfo(fileName).suffix());
    dialog->selectFile(fileName);
}

void ShowStatusBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    ShowPlainTextBox(parent, icon, QApplication::applicationName(), text);
}

} // namespace

QString HelpFileName(TLanguage language)
{
    return ::HelpFileName({"OXAwinGER.hlp", "OXAwinGB.hlp", "OXAwinITA.hlp", "OXAwinGB.hlp"}, language);
}

// Scans once from left to right, and args are used strictly in order. For "%5.2f s" with {"3"},
// the flags "5.2" are skipped, 'f' ends the conversion, and the result is "3 s".
QString FormatText(const QString &format, const QStringList &args)
{
    static const QString flagChars = QStringLiteral("-+ #0123456789.hlLqjzt");
    static const QString conversions = QStringLiteral("cdeEfgGiopsuxX");
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A '%' at the very end has nothing after it and is copied as it stands.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            result += c;
            continue;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            result += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < format.size() && flagChars.contains(format.at(end)))
            ++end;
        // A '%' with no conversion letter after its flags is copied alone, and scanning goes on at
        // the next character.
        if (end >= format.size() || !conversions.contains(format.at(end))) {
            result += c;
            continue;
        }
        // next advances even when no argument is left, so every later conversion also gives the
        // empty text.
        if (next < args.size())
            result += args.at(next);
        ++next;
        // The loop's ++i then steps past the conversion letter.
        i = end;
    }
    return result;
}

void LangControl(QWidget *control, int id)
{
    SetCaption(control, CaptionText(id));
    SetHint(control, HintText(id));
}

// Only the hint is applied; the label's text is emptied.
void LangLabelHint(QLabel *label, int id)
{
    label->clear();
    SetHint(label, HintText(id));
}

void LangGroupBox(QGroupBox *box, int id)
{
    LangControl(box, id);
}

void LangCheckBox(QCheckBox *box, int id)
{
    LangControl(box, id);
}

void LangRadioButton(QRadioButton *button, int id)
{
    LangControl(button, id);
}

void LangButton(QAbstractButton *button, int id, bool enabled)
{
    LangControl(button, id);
    button->setEnabled(enabled);
}

// A speed button takes no caption, only the hint and the enabled state.
void LangSpeedButton(QAbstractButton *button, int id, bool enabled)
{
    SetHint(button, HintText(id));
    button->setEnabled(enabled);
}

// Without withCaption the action keeps whatever text it already had.
void LangToolButton(QAction *button, int id, const QIcon &image, bool withCaption, bool enabled)
{
    if (withCaption)
        button->setText(CaptionText(id));
    SetHint(button, HintText(id));
    button->setEnabled(enabled);
    button->setIcon(image);
}

void LangMenuItem(QAction *item, bool enabled, const QIcon &image, int id, int helpContext)
{
    item->setIcon(image);
    item->setText(CaptionText(id));
    SetHint(item, HintText(id));
    // The help context is stored as a property so it can be read back from the action later.
    item->setProperty(HelpContextProperty, helpContext);
    item->setEnabled(enabled);
}

QList<QRadioButton *> RadioGroupItems(const QGroupBox *group)
{
    return group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
}

// Trims or grows the group's direct radio buttons to count, where a negative count removes them
// all. With id 300 and count 3, the captions are 301, 302 and 303, and the first button is
// checked.
void LangRadioGroup(QGroupBox *group, int id, int count)
{
    LangControl(group, id);
    QList<QRadioButton *> items = RadioGroupItems(group);
    while (items.size() > std::max(count, 0))
        delete items.takeLast();
    // New buttons need a layout to sit in, so a vertical one is made when the group has none.
    if (group->layout() == nullptr)
        group->setLayout(new QVBoxLayout);
    while (items.size() < count) {
        auto *item = new QRadioButton(group);
        group->layout()->addWidget(item);
        items.append(item);
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        items.at(i)->setText(CaptionText(id + 1 + int(i)));
    if (!items.isEmpty())
        items.first()->setChecked(true);
}

// Tab i gets caption id+i, and only existing tabs are touched. The hint also comes from id, so it
// shares its number with the first tab's caption.
void LangPageControl(QTabWidget *pages, QWidget *activePage, int id, int count)
{
    SetHint(pages, HintText(id));
    for (int i = 0; i < std::min(count, pages->count()); ++i)
        pages->setTabText(i, CaptionText(id + i));
    if (activePage != nullptr)
        pages->setCurrentWidget(activePage);
}

void LangLabelGrid(QLabel *label, QWidget *grid, int id, int tag)
{
    SetHint(grid, HintText(id));
    LabelFor(label, grid, id);
    label->setProperty(TagProperty, tag);
}

void LangLabelListBox(QLabel *label, QWidget *listBox, int id)
{
    LabelFor(label, listBox, id);
    SetHint(listBox, HintText(id));
}

void LangLabelCombo(QLabel *label, QComboBox *combo, int id, int tag)
{
    if (label != nullptr) {
        LabelFor(label, combo, id);
        label->setProperty(TagProperty, tag);
    }
    SetHint(combo, HintText(id));
}

// The label is dereferenced here, so unlike LangLabelCombo it must not be null.
void LangLabelEdit(QLabel *label, QLineEdit *edit, const QString &text, int id, int tag)
{
    LangLabelMaskEdit(label, edit, text, id);
    label->setProperty(TagProperty, tag);
}

void LangLabelMaskEdit(QLabel *label, QLineEdit *edit, const QString &text, int id)
{
    LabelFor(label, edit, id);
    SetHint(edit, HintText(id));
    edit->setText(text);
}

// Range and position are both clamped to 16 bits, and QSpinBox then keeps the value inside the
// range.
void LangLabelUpDown(QLabel *label, QSpinBox *upDown, int id, int tag, int position, int min, int max)
{
    LabelFor(label, upDown, id);
    label->setProperty(TagProperty, tag);
    SetHint(upDown, HintText(id));
    upDown->setRange(ClampToSmallint(min), ClampToSmallint(max));
    upDown->setValue(ClampToSmallint(position));
}

// The hint shows the value at the time of the call, so it has to be set again after the value
// changes.
void LangDecimalsHint(QSpinBox *upDown)
{
    SetHint(upDown, FormatText(HintText(SharedTextId::DecimalsHint), {QString::number(upDown->value())}));
}

void LangFormCaption(QWidget *form, QLabel *label, QComboBox *combo, int id)
{
    form->setWindowTitle(CaptionText(id));
    label->clear();
    SetHint(label, HintText(SharedTextId::StationLabelHint));
    label->setBuddy(combo);
    // An editable combo loses its typed text; any other combo is left with no current item.
    if (combo->isEditable())
        combo->clearEditText();
    else
        combo->setCurrentIndex(-1);
    SetHint(combo, HintText(SharedTextId::StationComboHint));
}

void LangOpenDialog(QFileDialog *dialog, int id)
{
    SetFileDialogTexts(dialog, id, id);
}

void LangSaveDialog(QFileDialog *dialog, int id)
{
    SetFileDialogTexts(dialog, id + 1, id);
}

// Runs on each finish of the dialog and hides every completer popup still shown, so the popup does
// not outlive the closed dialog that is kept for its next use.
void CloseCompletionWithDialog(QFileDialog *dialog)
{
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        for (const QCompleter *completer : dialog->findChildren<QCompleter *>())
            if (completer->popup() != nullptr)
                completer->popup()->hide();
    });
}

QColor ButtonFaceColour()
{
    return QApplication::palette().color(QPalette::Button);
}

// Each of label and panel is skipped when null. Background filling must be on, or the Window
// colour is never painted.
void SetStatusColour(QLabel *label, QWidget *panel, const QColor &colour)
{
    for (QWidget *widget : {static_cast<QWidget *>(label), panel}) {
        if (widget == nullptr)
            continue;
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
}

void ShowStatus(QLabel *label, QWidget *panel, const QString &text, int kind)
{
    // Plain text format makes any markup in the text show as written.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    // A kind other than 0 or 1 sets the text and leaves the colours unchanged.
    if (kind == 0 && text.endsWith(QLatin1Char('!'))) {
        SetStatusColour(label, panel, Qt::yellow);
        ShowStatusBox(label->window(), QMessageBox::Warning, text);
    } else if (kind == 0) {
        SetStatusColour(label, panel, ButtonFaceColour());
    } else if (kind == 1) {
        SetStatusColour(label, panel, Qt::red);
        ShowErrorBox(label->window(), text);
    }
}

void ShowErrorBox(QWidget *parent, const QString &text)
{
    ShowStatusBox(parent, QMessageBox::Critical, text);
}

void SetScreenCursor(Qt::CursorShape shape)
{
    // Qt stacks override cursors; the program has only one screen cursor.
    while (QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::restoreOverrideCursor();
    // All stacked cursors have just been removed, so at most one override remains; the arrow means
    // no override at all.
    if (shape != Qt::ArrowCursor)
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

Qt::CursorShape ScreenCursor()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
}

// Flags are counted only over actions shown as tool buttons. Separators and other widgets are
// skipped and use no flag.
void SetToolButtons(QToolBar *toolBar, std::span<const uint8_t> flags, QProgressBar *gauge,
                    Qt::CursorShape cursor, uint8_t mask)
{
    if (gauge != nullptr) {
        gauge->setVisible(cursor != Qt::ArrowCursor);
        gauge->setValue(0);
    }
    SetScreenCursor(cursor);
    size_t i = 0;
    for (QAction *action : toolBar->actions()) {
        if (i >= flags.size())
            break;
        if (action->isSeparator() || qobject_cast<QToolButton *>(toolBar->widgetForAction(action)) == nullptr)
            continue;
        // Only the second counted button has its flag masked: a flag of 3 with mask 2 gives 2,
        // which enables the button, while a mask of 0 disables it.
        const uint8_t flag = i == 1 ? uint8_t(flags[i] & mask) : flags[i];
        action->setEnabled(flag != 0);
        ++i;
    }
}

int PrintFontSize()
{
    return g_printFontSize;
}

void ApplyFontSizeTexts(QComboBox *fontSize)
{
    // Blocking signals keeps clear, addItems and setCurrentIndex from reaching change handlers
    // while the list is rebuilt.
    const QSignalBlocker blocker(fontSize);
    SetHint(fontSize, HintText(SharedTextId::FontSizeHint));
    fontSize->clear();
    fontSize->addItems({"8", "9", "10", "11", "12"});
    int index = fontSize->findText(QString::number(g_printFontSize));
    if (index < 0)
        index = fontSize->findText(QString::number(DefaultPrintFontSize));
    fontSize->setCurrentIndex(index);
    // The size is read back from the combo, so it is always one of the listed sizes: a stored 14
    // is not found and falls back to 10.
    g_printFontSize = fontSize->currentText().toInt();
}

void FontSizeChanged(const QString &shown)
{
    bool ok = false;
    const int size = shown.trimmed().toInt(&ok);
    // Text that is not a number, and any number of 0 or less, gives 10.
    g_printFontSize = ok && size > 0 ? size : DefaultPrintFontSize;
}

bool SwitchLanguage(TLanguage language, const QMdiArea &area, IniFile &settings)
{
    // The language cannot change while any child window is open.
    if (!area.subWindowList().isEmpty())
        return false;
    const TLanguage chosen = LanguageFromSetting(language);
    // The setting is written before the language is applied, so a write that fails throws and
    // leaves the program language as it was.
    if (!settings.WriteInteger(QStringLiteral("PROGRAMM"), QStringLiteral("LANGUAGE"), chosen))
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(settings.FileName()).toStdString());
    SetProgramLanguage(chosen);
    return true;
}

HelpRequest ResolveHelp(int context, int dialogItem)
{
    // Contexts 88 and 99 both open topic 210. Context 10 is resolved by dialog item, and all other
    // contexts go to the platform unchanged.
    if (context == 88 || context == 99)
        return {HelpRequest::Topic, 210, {}};
    if (context != 10)
        return {HelpRequest::Platform, context, {}};
    switch (dialogItem) {
    case 1: return {HelpRequest::Popup, 1205, {}};
    case 2: return {HelpRequest::Popup, 1210, {}};
    case 1038: return {HelpRequest::Topic, 0, QStringLiteral("dlg_open")};
    case 1040: return {HelpRequest::Popup, 1220, {}};
    case 1120: return {HelpRequest::Popup, 1225, {}};
    case 1121: return {HelpRequest::Popup, 1230, {}};
    case 1152: return {HelpRequest::Popup, 1245, {}};
    // A dialog item not listed falls back to the platform with context 10.
    default: return {HelpRequest::Platform, context, {}};
    }
}

namespace {

// "%d min" -> "min"
QString UnitOf(int textId)
{
    // IntervalSeconds compares the unit left here without regard to case.
    return QString(CaptionText(textId)).remove(QStringLiteral("%d")).trimmed();
}

} // namespace

QString IntervalText(const QString &seconds)
{
    bool ok = false;
    int value = seconds.trimmed().toInt(&ok);
    if (!ok)
        value = 900;
    // A multiple of 60 is shown in minutes, 0 included: "120" gives text 140 with 2, "90" gives
    // text 141 with 90, and "abc" is taken as 900 and gives 15.
    if (value % 60 == 0)
        return FormatText(CaptionText(SharedTextId::IntervalMinutes), {QString::number(value / 60)});
    return FormatText(CaptionText(SharedTextId::IntervalSeconds), {QString::number(value)});
}

QString IntervalSeconds(const QString &text)
{
    // Accepts up to 7 digits and an optional unit word. 9999999 * 60 is about 6e8, which still
    // fits in an int.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,7})\\s*(\\S*)\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return text;
    const int number = m.captured(1).toInt();
    const QString unit = m.captured(2);
    // The minutes unit needs a non-empty unit, and no unit counts as seconds: "15 min" gives
    // "900", "45" gives "45", and "15 h" comes back unchanged.
    if (!unit.isEmpty() && unit.compare(UnitOf(SharedTextId::IntervalMinutes), Qt::CaseInsensitive) == 0)
        return QString::number(number * 60);
    if (unit.isEmpty() || unit.compare(UnitOf(SharedTextId::IntervalSeconds), Qt::CaseInsensitive) == 0)
        return QString::number(number);
    return text;
}
