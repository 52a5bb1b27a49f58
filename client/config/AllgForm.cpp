/*
 * The general parameters window lays its fields out in six group boxes on one scrolled page, fills
 * them from the station's reply lines through ReadLine and writes them back group by group. Values
 * reads every control into one array. A snapshot of that array is the baseline that CountChanges,
 * QueueWrites and WriteMemoLine compare against. SetFieldText is the path by which text from the
 * station or from a general parameter file reaches a control, and it maps texts of either
 * interface language onto the combo entries. Copying, printing and saving all read through Values.
 */
#include "AllgForm.h"

#include "AbfrKonfi.h"
#include "ChildHost.h"
#include "ClientTexts.h"
#include "CodePage.h"
#include "ImageList.h"
#include "OXAunit.h"
#include "StationIdent.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <stdexcept>

namespace {

// Larger files are reported as of the wrong format without being read.
constexpr qint64 MaxGeneralFileBytes = 64 * 1024;

bool German()
{
    return ProgramLanguage() == laGer;
}

QStringList Split(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(';'));
}

QComboBox *Combo(bool editable, const QStringList &items = {})
{
    auto *combo = new QComboBox;
    combo->setEditable(editable);
    combo->addItems(items);
    return combo;
}

void Refill(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItems(items);
}

// The entry equal to text, ignoring case; -1 for none.
int EqualEntry(const QComboBox *combo, const QString &text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Both interface languages name English with "Eng": "English" and "Englisch" give entry 1, and any
// other text gives entry 0.
int LanguageEntry(const QString &text)
{
    return text.contains(QLatin1String("ENG"), Qt::CaseInsensitive) ? 1 : 0;
}

// Entry 1 for a slash, 2 for a dash, else 0: "mm-dd-yy" gives 2 and "dd.mm.yy" gives 0.
int DateFormatEntry(const QString &text)
{
    return text.contains(QLatin1Char('/')) ? 1 : text.contains(QLatin1Char('-')) ? 2 : 0;
}

int NumberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

TAllgForm::TAllgForm(ChildHost &host)
    : TStationForm(host, AllgTextId::Caption, AllgTextId::HelpContext, true),
      TabSheet1(new QWidget), GroupGrund(new QGroupBox), GroupInter(new QGroupBox), GroupTarif(new QGroupBox),
      GroupKost(new QGroupBox), GroupPegel(new QGroupBox), GroupTagBeg(new QGroupBox),
      EditStation(new QLineEdit), EditGruppe(new QLineEdit), ComboSprache(Combo(false)), ComboDatForm(Combo(false)),
      EditInter(new QLineEdit), ComboIQ(Combo(true)), ComboTQ(Combo(true)), EditTarEinh(new QLineEdit),
      ComboTarFix(Combo(false, Split("0;1;2;3"))), EditFak1(new QLineEdit), EditFak2(new QLineEdit),
      ComboPegel(Combo(false, Split("0;1;2;3"))), ComboStChk(Combo(false, Split("0;1"))), MaskTagBeg(new QLineEdit),
      CheckVari(new QCheckBox), EditTdM(new QSpinBox), EditMdJ(new QSpinBox),
      Kopieren1(new QAction(PopupMenu1)), Drucken1(new QAction(PopupMenu1))
{
    MaskTagBeg->setInputMask(QStringLiteral("09:99:99;_"));
    EditTdM->setRange(0, 31);
    // QSpinBox shows the special text at its minimum, so at day 0 ControlText yields MixedDays,
    // which AllgWriteCommands never writes.
    EditTdM->setSpecialValueText(QString::fromLatin1(MixedDays));
    EditMdJ->setRange(1, 12);

    const std::array<QGroupBox *, 6> boxes = {GroupGrund, GroupInter, GroupTarif, GroupKost, GroupPegel, GroupTagBeg};
    std::array<QFormLayout *, 6> forms{};
    for (size_t i = 0; i < boxes.size(); ++i)
        forms.at(i) = new QFormLayout(boxes.at(i));
    // The box of each field, in table order.
    constexpr std::array<int, AllgFieldCount> box = {0, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5};
    // This field order must match FieldControl, the box table and AllgFields, because all of them
    // are indexed by the same field number.
    for (int f = 0; f < AllgFieldCount; ++f) {
        QWidget *control = FieldControl(f);
        // The tag lets eventFilter find the field of a clicked control in help mode; the labels
        // get theirs in ApplyWindowTexts.
        control->setProperty(TagProperty, AllgFields.at(size_t(f)).tag);
        control->installEventFilter(this);
        // The check box carries its own caption, so it gets no label and its m_labels slot stays
        // nullptr, which ApplyWindowTexts relies on.
        if (f == afVariabel) {
            forms.at(size_t(box.at(f)))->addRow(control);
            continue;
        }
        auto *label = new QLabel;
        label->installEventFilter(this);
        m_labels.at(size_t(f)) = label;
        forms.at(size_t(box.at(f)))->addRow(label, control);
    }
    auto *fields = new QWidget;
    auto *grid = new QGridLayout(fields);
    // Boxes 0 to 2 fill the first column from top to bottom and 3 to 5 the second; the stretch on
    // row 3 keeps them at the top.
    for (size_t i = 0; i < boxes.size(); ++i)
        grid->addWidget(boxes.at(i), int(i % 3), int(i / 3));
    grid->setRowStretch(3, 1);
    ShowScrolled(TabSheet1, fields);   // a low desktop keeps the tool bar in view
    AddPage(TabSheet1);
    AddPagePopup(TabSheet1);

    PopupMenu1->insertAction(SendenAn1->menuAction(), Kopieren1);
    PopupMenu1->insertAction(SendenAn1->menuAction(), Drucken1);
    connect(Kopieren1, &QAction::triggered, this, [this] { Guard([this] { Kopieren1Click(); }); });
    connect(Drucken1, &QAction::triggered, this, [this] { Guard([this] { BtnPrintClick(); }); });
    connect(CheckVari, &QCheckBox::toggled, this, [this] { Guard([this] { CheckVariClick(); }); });

    // One StepBinding per keyword line of AllgKeywords, in its order.
    std::vector<StepBinding> table;
    for (const QString &keyword : AllgKeywords())
        table.push_back(StepBinding{keyword});
    StationSteps &s = Steps();
    s.SetTable(std::move(table), AllgStep::Ident);
    // The station's language line stands between the PC's station and the model.
    s.Layout = {1, 3, 4, 5};
    s.OnLine = [this](const CommandRecord &head, int index, const QString &line) { return ReadLine(head, index, line); };

    // The lists are filled before ZeroAll clears their selections, and the snapshot then holds
    // that empty state, so nothing counts as changed until values arrive.
    FillLanguageLists();
    FillSourceLists();
    ZeroAll();
    TakeSnapshot();
    FinishCreate();
}

QWidget *TAllgForm::FieldControl(int field) const
{
    // Indexed by field number, so this order is the field order; at() throws for a number outside
    // it.
    const std::array<QWidget *, AllgFieldCount> controls = {
        EditStation, EditGruppe, ComboSprache, ComboDatForm, EditInter, ComboIQ, ComboTQ, EditTarEinh, ComboTarFix,
        EditFak1, EditFak2, ComboPegel, ComboStChk, MaskTagBeg, CheckVari, EditTdM, EditMdJ};
    return controls.at(size_t(field));
}

QString TAllgForm::ControlText(int field) const
{
    QWidget *control = FieldControl(field);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    // The displayed text, so a day of 0 yields the mixed-days text rather than "0".
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return spin->text();
    // Only the check box is left here: "1" when checked, else "0".
    return CheckVari->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

AllgValues TAllgForm::Values() const
{
    AllgValues values;
    for (int f = 0; f < AllgFieldCount; ++f)
        values.at(size_t(f)) = ControlText(f);
    return values;
}

void TAllgForm::TakeSnapshot()
{
    m_snapshot = Values();
}

void TAllgForm::SetFieldText(int field, const QString &text, bool fromFile)
{
    QWidget *control = FieldControl(field);
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(text);
    } else if (field == afSprache || field == afDatumformat) {
        auto *combo = static_cast<QComboBox *>(control);
        // From a file, an entry that matches the text exactly, ignoring case, wins; lines from the
        // station always go by content.
        const int equal = fromFile ? EqualEntry(combo, text) : -1;
        // A file of another interface language still names the same entry.
        const int entry = field == afSprache ? LanguageEntry(text) : DateFormatEntry(text);
        // An empty text from a file leaves no entry selected; otherwise the content decides. For
        // example, a file with "Englisch" in an English window finds no equal entry and selects
        // entry 1, "English".
        combo->setCurrentIndex(equal >= 0 || (fromFile && text.isEmpty()) ? equal : entry);
    } else if (field == afIQ || field == afTQ) {
        auto *combo = static_cast<QComboBox *>(control);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items += combo->itemText(i);
        // Empty text clears the selection; a text that FindNumberedItem finds selects its entry,
        // and any other text is shown as typed in the editable combo.
        const int entry = text.isEmpty() ? -1 : FindNumberedItem(items, text);
        combo->setCurrentIndex(entry);
        if (entry < 0)
            combo->setEditText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        combo->setCurrentIndex(combo->findText(text));
    } else if (field == afVariabel) {
        CheckVari->setChecked(NumberOr(text, 0) == 1);
    } else if (field == afTagDesMonats) {
        const int day = NumberOr(text, 0);
        // Days from 1 up are capped at 31: "40" shows 31, while zero, a negative or a non-numeric
        // text gives 0, the mixed-days display.
        EditTdM->setValue(day >= 1 ? std::min(day, 31) : 0);
    } else {
        // Kept within 1 to 12, with a non-number read as 1: "0" shows 1 and "13" shows 12.
        EditMdJ->setValue(std::clamp(NumberOr(text, 1), 1, 12));
    }
}

void TAllgForm::FillLanguageLists()
{
    const bool german = German();
    Refill(ComboSprache, Split(german ? "Deutsch;Englisch" : "German;English"));
    Refill(ComboDatForm, Split(german ? "tt.mm.jj;mm/tt/jj;mm-tt-jj" : "dd.mm.yy;mm/dd/yy;mm-dd-yy"));
}

void TAllgForm::FillSourceLists()
{
    // The model index is clamped into the table, so an unknown model still picks a valid source
    // count.
    const int sources = NumberedSources.at(size_t(std::clamp(Steps().ModelIndex, 0, ModelCount - 1)));
    QStringList items;
    FillNumberList(items, QString::fromLatin1(German() ? "99:Zeit;100:Prog" : "99:Time;100:Prog"), sources);
    Refill(ComboIQ, items);
    FillNumberList(items, QStringLiteral("100:Prog"), sources);
    Refill(ComboTQ, items);
}

bool TAllgForm::ReadLine(const CommandRecord &head, int index, const QString &line)
{
    // Step = group: the query of a group and its writes.
    static constexpr std::array<std::array<int, 7>, 3> fieldsOfLine = {{
        {afStation, afGruppe, afSprache, afDatumformat, -1, -1, -1},
        {afIntervall, afIQ, afTQ, afTeinh, afTfix, afKostfak1, afKostfak2},
        {afPegel, afStatcheck, afTagBeg, afVariabel, -1, -1, -1},
    }};
    if (head.Step == AllgStep::Ident) {
        if (index == 2)
            FillLanguageLists();
        return true;
    }
    const int group = head.Step;
    // Steps outside groups 2 to 4, and index 0, carry no field but are still accepted.
    if (group < 2 || group > 4 || index < 1)
        return true;
    if (group == 4 && index == 5) {
        const MonthStart start = MonthStartOf(line);
        SetFieldText(afMonatDesJahres, start.month, false);
        SetFieldText(afTagDesMonats, start.day, false);
        CheckVariClick();
        return true;
    }
    if (index > 7)
        return true;
    // Group 2 reads the first row, so, for example, its position 3 is afSprache; -1 entries set
    // nothing.
    const int field = fieldsOfLine.at(size_t(group - 2)).at(size_t(index - 1));
    if (field == afIntervall) {
        SetFieldText(field, IntervalText(line), false);
    } else if (field == afIQ || field == afTQ) {
        // The source lists are rebuilt from the current model before the IQ value is matched
        // against them, and a time entry is renamed into the window's language.
        if (field == afIQ)
            FillSourceLists();
        SetFieldText(field, field == afIQ ? SourceInLanguage(line, German()) : line, false);
    } else if (field >= 0) {
        SetFieldText(field, line, false);
    }
    return true;
}

int TAllgForm::CountChanges() const
{
    // The day and month count only while the variable check box is set.
    return AllgChangeCount(Values(), m_snapshot, CheckVari->isChecked());
}

void TAllgForm::QueueWrites(bool allValues)
{
    const AllgValues values = Values();
    // Each group's commands go under that group's step; a group with nothing to write queues
    // nothing.
    for (int group = 2; group <= 4; ++group) {
        const QStringList commands = AllgWriteCommands(group, values, m_snapshot, CheckVari->isChecked(), allValues);
        if (!commands.isEmpty())
            Steps().QueueCommands(commands, group);
    }
}

QString TAllgForm::WriteMemoLine(const CommandRecord &record) const
{
    const int field = AllgFieldOfCommand(record.Text);
    // The old value follows a slash: a command "K=2" whose field held 1 in the snapshot gives
    // "K=2/1"; a command of no field stays as it is.
    return field < 0 ? record.Text : record.Text + QLatin1Char('/') + m_snapshot.at(size_t(field));
}

void TAllgForm::ZeroAll()
{
    for (QLineEdit *edit : {EditStation, EditGruppe, EditInter, EditTarEinh, EditFak1, EditFak2, MaskTagBeg})
        edit->clear();
    for (QComboBox *combo : {ComboSprache, ComboDatForm, ComboIQ, ComboTQ, ComboTarFix, ComboPegel, ComboStChk}) {
        // Index -1 leaves no entry selected; editable combos also need their typed text cleared.
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->clearEditText();
    }
    CheckVari->setChecked(false);
    EditTdM->clear();
    EditMdJ->clear();
}

void TAllgForm::CheckVariClick()
{
    const bool variable = CheckVari->isChecked();
    EditMdJ->setEnabled(variable);
    // The day stays locked while it shows the mixed-days text, even with the box checked.
    EditTdM->setEnabled(variable && EditTdM->text() != QLatin1String(MixedDays));
}

void TAllgForm::ApplyWindowTexts()
{
    using namespace AllgTextId;
    const std::array<std::pair<QGroupBox *, int>, 6> boxes = {
        {{GroupGrund, Grund}, {GroupInter, Inter}, {GroupTarif, Tarif}, {GroupKost, Kost}, {GroupPegel, Pegel},
         {GroupTagBeg, TagBeg}}};
    for (const auto &[box, id] : boxes)
        LangGroupBox(box, id);
    for (int f = 0; f < AllgFieldCount; ++f) {
        const AllgFieldInfo &info = AllgFields.at(size_t(f));
        QLabel *label = m_labels.at(size_t(f));
        QWidget *control = FieldControl(f);
        if (label == nullptr) {
            LangCheckBox(CheckVari, info.textId);
            continue;
        }
        label->setText(CaptionText(info.textId));
        // The buddy lets the label's shortcut focus the field, and the tag makes a click on the
        // label count in help mode.
        label->setBuddy(control);
        label->setProperty(TagProperty, info.tag);
        const QString hint = HintText(info.textId);
        control->setToolTip(hint);
        control->setStatusTip(hint);
    }
    LangMenuItem(Kopieren1, true, ImageListIcon(1), Copy, StationTextId::PopupHelpContext);
    LangMenuItem(Drucken1, true, ImageListIcon(14), Print, StationTextId::PopupHelpContext);
}

void TAllgForm::WMFocusPage(int index)
{
    TStationForm::WMFocusPage(index);
    if (PageControl1->widget(index) == TabSheet1)
        EditStation->setFocus();
}

bool TAllgForm::eventFilter(QObject *watched, QEvent *event)
{
    // Help mode: a click on a label or field asks the station for the help text of its key.
    if (event->type() == QEvent::MouseButtonPress && ScreenCursor() == Qt::WhatsThisCursor) {
        // Widgets without the property give 0, which no field matches, since a tag must be above
        // 0.
        const int tag = watched->property(TagProperty).toInt();
        for (const AllgFieldInfo &info : AllgFields) {
            if (tag > 0 && info.tag == tag) {
                Guard([&] { Host().RequestHelpText(QString::fromLatin1(info.helpTopic)); });
                // Consumed, so the control itself does not react to the press.
                return true;
            }
        }
    }
    return TStationForm::eventFilter(watched, event);
}

void TAllgForm::Kopieren1Click()
{
    QApplication::clipboard()->setText(AllgClipboardText(Values()));
}

void TAllgForm::PrintPage(QWidget *, QPrinter &printer)
{
    PrintTo(printer);
}

// A text document in Courier: the title and every key with its value.
void TAllgForm::PrintTo(QPrinter &printer)
{
    const QString title = PrintTitleText(windowTitle(), ComboBox1->currentText(), Steps().ModelIndex);
    const QStringList lines = AllgPrintLines(title, Values());
    printer.setDocName(title);
    // The TypeWriter hint lets a fixed-pitch font stand in where Courier is absent, which keeps
    // the padded keys in one column.
    QFont font(QStringLiteral("Courier"), PrintFontSize());
    font.setStyleHint(QFont::TypeWriter);
    PrintLines(lines, QString(), font, printer);
}

void TAllgForm::SaveSettingsFile(const QString &fileName)
{
    // GeneralFileTitle makes the first line contain ALLGEMEIN, which ReadGeneralFile requires when
    // the file is loaded again.
    const QString title = GeneralFileTitle(PrintTitleText(windowTitle(), ComboBox1->currentText(), Steps().ModelIndex));
    WriteAnsiFile(fileName, GeneralFileText(title, Values()));
}

void TAllgForm::LoadSettingsFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()).toStdString());
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // Lines may end in CRLF, CR or LF, and the bytes are decoded through AnsiToUnicode before
    // splitting.
    const GeneralFileLoad load =
        file.size() > MaxGeneralFileBytes ? GeneralFileLoad{GeneralFileLoad::Result::WrongFormat, {}}
                                          : ReadGeneralFile(AnsiToUnicode(file.readAll()).split(lineBreak));
    if (load.result == GeneralFileLoad::Result::WrongFormat) {
        ShowError(CaptionText(SharedTextId::WrongFileFormat));
        return;
    }
    // Only keys found in the file set their fields; the others keep what they show.
    for (int f = 0; f < AllgFieldCount; ++f)
        if (const std::optional<QString> &value = load.values.at(size_t(f)))
            SetFieldText(f, *value, true);
    // While the station has timed out, the loaded values become the baseline and count as
    // unchanged; otherwise they count as changes against the values read.
    if (Steps().TimedOut)
        TakeSnapshot();
    // setChecked emits toggled only on a change, so the enabled state is refreshed here for the
    // day and month just loaded.
    CheckVariClick();
}
