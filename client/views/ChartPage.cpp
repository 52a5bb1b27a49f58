/*
 * Builds the chart page of a station window and connects its controls to the chart model returned
 * by Chart(), which is the state they all share. The constructor creates the legend window, the
 * channel list, the chart sheet (tool bar, chart, parameter grid) and the value table. It then
 * adds the three sheets to the window's pages, adds its items to the window's popup and sets the
 * window's tool bar. Handlers of the chart, the grid and the popup write curve records into the
 * model and copy the model's version to the grid and the legend. SaveState and RestoreState keep
 * curves, colours, selection and page in a settings section.
 */
#include "ChartPage.h"

#include "AbfrCopy.h"
#include "ChildHost.h"
#include "ClientTexts.h"
#include "Clock.h"
#include "GrafikInfo.h"
#include "ImageList.h"
#include "IniFile.h"
#include "KurvenParam32.h"
#include "ParaGrid.h"
#include "PrintPath.h"
#include "StationIdent.h"
#include "TitleFit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using namespace ChartPageTextId;

// The parameter grid's starting height in the splitter, and the height used when a KURVE setting
// lacks its grid field.
constexpr int DefaultGridHeight = 50;

// Value table columns: the time, then one per shown curve.
std::vector<TParaTabStyle> ValueTableStyles(int columns)
{
    // Column 0 is 19 units wide and every other column 13, all decimal, with no caption; for
    // example, 3 columns give widths 19, 13, 13.
    std::vector<TParaTabStyle> styles(static_cast<size_t>(columns));
    for (size_t c = 0; c < styles.size(); ++c) {
        styles.at(c).Length = styles.at(c).WidthUnits = c == 0 ? 19 : 13;
        styles.at(c).ParaColumnType = ColDecimal;
        styles.at(c).Caption = QString();
    }
    return styles;
}

// Returns def when index is past the last field or the trimmed field is no integer; for example,
// fields {"5", " x"} give 5 at index 0 and def at index 1.
int FieldInt(const QStringList &fields, int index, int def)
{
    bool ok = false;
    const int value = index < fields.size() ? fields.at(index).trimmed().toInt(&ok) : 0;
    return ok ? value : def;
}

// CellNumber gives no value for unreadable text, so both a missing field and an unreadable field
// fall back to def.
float FieldFloat(const QStringList &fields, int index, float def)
{
    return index < fields.size() ? CellNumber(fields.at(index)).value_or(def) : def;
}

} // namespace

// Field i goes to units[i + 1], so with 65 entries at most 64 fields are kept. The count returned
// includes dropped fields. For example, "kWh;MWh" sets units[1] and units[2] and returns 2. An
// empty line is one empty field: it clears units[1] and returns 1.
int ReadChannelFields(std::array<QString, 65> &units, const QString &line, int maxLength)
{
    const QStringList fields = line.split(QLatin1Char(';'));
    for (int i = 0; i < fields.size() && i + 1 < int(units.size()); ++i)
        units.at(size_t(i) + 1) = fields.at(i).left(maxLength);
    return int(fields.size());
}

// Fields in order: name (cut to 20), unit (cut to 4), shown, low, high, reference, colour, style.
// Shown defaults to 1, so only a readable nonzero or zero value changes it; "0" hides the curve.
// Log is always false, whatever the text holds.
TKurvenRec KurvenRecFromText(const QString &text, int defaultColour)
{
    const QStringList f = text.split(QLatin1Char(';'));
    TKurvenRec r;
    r.Name = f.value(0).left(20);
    r.Unit = f.value(1).left(4);
    r.Shown = FieldInt(f, 2, 1) != 0;
    r.Low = FieldFloat(f, 3, r.Low);
    r.High = FieldFloat(f, 4, r.High);
    r.Reference = FieldFloat(f, 5, r.Reference);
    r.Colour = FieldInt(f, 6, defaultColour);
    r.Style = FieldInt(f, 7, defaultColour);
    r.Log = false;
    return r;
}

// Alpha is dropped. For example, red 255, green 0, blue 128 gives 255 | 128 << 16 = 8388863.
int ColourToSetting(const QColor &colour)
{
    return colour.red() | colour.green() << 8 | colour.blue() << 16;
}

// Only the low three bytes count; anything above bit 23 is ignored.
QColor ColourFromSetting(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// CreateChartSheet must run before SetupValueTable, because Chart() goes through Kurve321, which
// it creates.
TChartPage::TChartPage(TStationForm &window, Setup setup) : m_window(window), m_setup(std::move(setup))
{
    window.setWindowIcon(ImageListIcon(m_setup.legendIcon));
    Legend = new TFormGrafikInfo(&window);
    Legend->hide();

    TabSheet1 = new QWidget;
    KanaBox = new QListWidget;
    KanaBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont bold = KanaBox->font();
    bold.setBold(true);
    KanaBox->setFont(bold);

    CreateChartSheet();
    OXADaten = new TParaGrid;
    OXADaten->SetEditing(true);
    // Three rows: the header and two empty sample rows until FillValueTable sizes the table.
    SetupValueTable(3);

    // Added in the order of the Sheet enum, so page indices 0, 1 and 2 are the selection, chart
    // and table sheets.
    for (QWidget *sheet : {TabSheet1, static_cast<QWidget *>(this), static_cast<QWidget *>(OXADaten)})
        window.AddPage(sheet);
    {
        // The memo stays behind the three sheets, its tab hidden.
        const QSignalBlocker blocker(window.PageControl1);
        // The blocker keeps PageControl1 from emitting its change signals while the memo tab is
        // hidden and the selection sheet is made current.
        window.PageControl1->setTabVisible(window.PageControl1->indexOf(window.Memo1), false);
        window.PageControl1->setCurrentWidget(TabSheet1);
    }
    // Runs after the chart, the grid and the value table exist, because it attaches the popup to
    // each of them.
    AddPopupItems();

    // The first four buttons are the ones ButtonAllowed numbers 0 to 3. In the state masks, busy
    // leaves only close and help enabled, while no access and timeout disable only the read
    // button.
    window.SetToolBar({{StationTextId::Load, [this] { LoadBtnClick(); }},
                       {Read, m_setup.read, 28},
                       {StationTextId::Save, [this] { SaveBtnClick(); }},
                       {StationTextId::Print, [this] { PrintBtnClick(); }},
                       {StationTextId::Close, [&window] { window.BtnCloseClick(); }},
                       {StationTextId::Help, [&window] { window.TBtn23Click(); }}},
                      {.busy = {0, 0, 0, 0, 1, 1},
                       .ready = {1, 1, 1, 1, 1, 1},
                       .noAccess = {1, 0, 1, 1, 1, 1},
                       .timeout = {1, 0, 1, 1, 1, 1},
                       .secondWrites = false});
    window.NameUsualButtons();
}

TChartPage::~TChartPage() = default;

// The window's current page; the handlers compare it with TabSheet1, this and OXADaten.
const QWidget *TChartPage::ShownSheet() const
{
    return m_window.PageControl1->currentWidget();
}

void TChartPage::OpenReadable(QSize designSize)
{
    // The design size, or larger where the controls would overlap in it or the chart's
    // tool bar would hide a button, and tall enough that the chart takes at least half the
    // height: the rest of the window is what lies around the pages plus the chart page's
    // tool bar and grid (the chart itself needs no minimum).
    KeepToolBarsWhole(&m_window);
    const QSize least = m_window.minimumSizeHint();
    // Window minimum minus the pages' minimum plus this page's minimum is the height of everything
    // but the chart. For example, 400 − 300 + 120 = 220, so the window is made at least 440 tall.
    const int aroundChart = least.height() - parentWidget()->minimumSizeHint().height() + minimumSizeHint().height();
    m_window.resize(designSize.expandedTo(least).expandedTo(QSize(0, 2 * aroundChart)));
    KeepInsideArea(&m_window);   // grown after it was placed: its lower edge stays on the desktop
}

void TChartPage::CreateChartSheet()
{
    ToolBar1 = new QToolBar;
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each control handler runs inside m_window.Guard, like every other handler of the page.
    BtnGesKurve = ToolBar1->addAction(ImageListIcon(39), QString(), this,
                                      [this] { m_window.Guard([this] { Chart().View().ToggleWholeView(); }); });
    // The group is exclusive, so checking one cursor button unchecks the other two.
    CursorButtons = new QActionGroup(this);
    BtnZoom = ToolBar1->addAction(ImageListIcon(12), QString());
    BtnXWert = ToolBar1->addAction(ImageListIcon(67), QString());
    BtnYWert = ToolBar1->addAction(ImageListIcon(66), QString());
    const std::array<std::pair<QAction *, TKursorMode>, 3> modes = {
        {{BtnZoom, kmZoom}, {BtnXWert, kmVerti}, {BtnYWert, kmHori}}};
    for (const auto &[button, mode] : modes) {
        button->setCheckable(true);
        CursorButtons->addAction(button);
        connect(button, &QAction::triggered, this, [this, m = mode] { m_window.Guard([&] { Chart().View().SetKursorModus(m); }); });
    }
    // The zoom button starts checked; after that, Kurve321CuMoChange keeps the group in step with
    // the chart's mode.
    BtnZoom->setChecked(true);
    BtnName = ToolBar1->addAction(ImageListIcon(42), QString(), this, [this] { m_window.Guard([this] { BtnNameClick(); }); });
    UpDownNachKomma = new QSpinBox;
    UpDownNachKomma->setRange(0, 5);
    ToolBar1->addWidget(UpDownNachKomma);

    Kurve321 = new TKurve32;
    Kurve321->SetLanguage(ProgramLanguage());
    Chart().SetLnColor(Qt::white);
    Chart().SetBGColor(Qt::black);
    Chart().SetNachKomma(2);
    Chart().Files().SetSaveInFile(false);
    KurvenParam321 = new TKurvenParam32;
    KurvenParam321->SetLanguage(ProgramLanguage());
    KurvenParam321->AdjustColumns();
    // Set before the valueChanged connection below, so this setValue does not call
    // UpDownNachKommaClick.
    UpDownNachKomma->setValue(Chart().NachKomma());

    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->addWidget(Kurve321);
    Splitter1->addWidget(KurvenParam321);
    // The chart takes what the grid below it leaves; the grid starts at its usual height.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // The chart starts eight times the grid's height; the stretch factors give all later resizing
    // to the chart.
    Splitter1->setSizes({8 * DefaultGridHeight, DefaultGridHeight});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Splitter1, 1);

    connect(UpDownNachKomma, &QSpinBox::valueChanged, this, [this] { m_window.Guard([this] { UpDownNachKommaClick(); }); });
    connect(&Chart(), &ChartModel::OnCuMoChange, this,
            [this](TKursorMode mode) { m_window.Guard([&] { Kurve321CuMoChange(mode); }); });
    connect(&Chart(), &ChartModel::OnNorm, this,
            [this](int curve, const TKurvenRec &record) { m_window.Guard([&] { Kurve321Norm(curve, record); }); });
    // A grid edit or a grid norm request goes back into the model through KurvenParam321Change and
    // KurvenParam321Norm.
    connect(KurvenParam321, &TKurvenParam32::OnChange, this, [this](int row) { m_window.Guard([&] { KurvenParam321Change(row); }); });
    connect(KurvenParam321, &TKurvenParam32::OnNorm, this, [this](int row) { m_window.Guard([&] { KurvenParam321Norm(row); }); });
    connect(KurvenParam321, &TKurvenParam32::OnError, this, [this](const QString &text) { m_window.ShowError(text); });
}

void TChartPage::AddPopupItems()
{
    QMenu *popup = m_window.PopupMenu1;
    // The window's SendenAn1 submenu is not offered on this page's popup.
    popup->removeAction(m_window.SendenAn1->menuAction());
    auto add = [this, popup](void (TChartPage::*handler)()) {
        // Items are created without text; ApplyTexts names them later. Each item calls its member
        // handler under Guard.
        return popup->addAction(QString(), this, [this, handler] { m_window.Guard([&] { (this->*handler)(); }); });
    };
    Zwischenablage1 = add(&TChartPage::Zwischenablage1Click);
    ZeilenKopieren1 = add(&TChartPage::ZeilenKopieren1Click);
    SpalteFllen1 = add(&TChartPage::SpalteFllen1Click);
    Anpassen1 = add(&TChartPage::Anpassen1Click);
    Linienfarbe1 = add(&TChartPage::Linienfarbe1Click);
    Hintergrundfarbe1 = add(&TChartPage::Hintergrundfarbe1Click);
    Gestapelt1 = add(&TChartPage::Gestapelt1Click);
    // Gestapelt1 keeps this fixed text, because ApplyTexts does not rename it.
    Gestapelt1->setText(QStringLiteral("&Gestapelt"));
    Gestapelt1->setCheckable(true);
    Datumformat1 = popup->addMenu(QString());
    // One item per date form from dfDMHN to dfy, labelled with its pattern; the form reaches
    // DateFormatClick as an int.
    for (int form = dfDMHN; form <= dfy; ++form)
        Datumformat1->addAction(DaTiFormPattern(TDaTiForm(form)), this,
                                [this, form] { m_window.Guard([&] { DateFormatClick(form); }); });
    connect(popup, &QMenu::aboutToShow, this, [this] { m_window.Guard([this] { PopupMenu1Popup(); }); });
    for (QWidget *control : std::initializer_list<QWidget *>{Kurve321, KurvenParam321, OXADaten})
        AttachPopup(control);
}

void TChartPage::AttachPopup(QWidget *control)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // m_popupOwner is set only while exec runs. Both aboutToShow and the item handlers run inside
    // exec, so they see the control that asked for the menu. Any other opening of PopupMenu1 finds
    // it null and gets PopupOwner::Other.
    connect(control, &QWidget::customContextMenuRequested, this, [this, control](const QPoint &pos) {
        m_popupOwner = control;
        m_window.PopupMenu1->exec(control->mapToGlobal(pos));
        m_popupOwner = nullptr;
    });
}

void TChartPage::ApplyTexts()
{
    const int help = PopupHelpContext;
    const QIcon none;
    // Each item is passed its current enabled state, so reapplying texts leaves the enabling done
    // by PopupMenu1Popup unchanged.
    LangMenuItem(Zwischenablage1, Zwischenablage1->isEnabled(), ImageListIcon(1), StationTextId::TableCopy, help);
    LangMenuItem(ZeilenKopieren1, ZeilenKopieren1->isEnabled(), ImageListIcon(72), StationTextId::RowCopy, help);
    LangMenuItem(SpalteFllen1, SpalteFllen1->isEnabled(), ImageListIcon(73), StationTextId::ColumnFill, help);
    LangMenuItem(Anpassen1, Anpassen1->isEnabled(), none, Adjust, help);
    LangMenuItem(Linienfarbe1, Linienfarbe1->isEnabled(), ImageListIcon(24), LineColour, help);
    LangMenuItem(Hintergrundfarbe1, Hintergrundfarbe1->isEnabled(), none, BackColour, help);
    LangMenuItem(Datumformat1->menuAction(), Datumformat1->isEnabled(), none, DateFormat, help);
    const std::array<std::pair<QAction *, int>, 5> hints = {
        {{BtnGesKurve, WholeView}, {BtnZoom, Zoom}, {BtnXWert, Vertical}, {BtnYWert, Horizontal}, {BtnName, LegendButton}}};
    for (const auto &[button, id] : hints)
        LangToolButton(button, id, button->icon(), true, button->isEnabled());
    LangDecimalsHint(UpDownNachKomma);
    Kurve321->SetLanguage(ProgramLanguage());
    KurvenParam321->SetLanguage(ProgramLanguage());
}

// --- channel state ---

std::vector<int> TChartPage::SelectedLines() const
{
    std::vector<int> lines;
    // The list is scanned in order, so the line numbers come out ascending and 1-based.
    for (int i = 0; i < KanaBox->count(); ++i)
        if (KanaBox->item(i)->isSelected())
            lines.push_back(i + 1);
    return lines;
}

QString TChartPage::SelectionText() const
{
    QStringList numbers;
    for (int line : SelectedLines())
        numbers << QString::number(line);
    return numbers.join(QLatin1Char(';'));
}

void TChartPage::ApplyPendingSelection()
{
    for (const QString &field : PendingSelection.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int line = CellValue(field);
        if (line >= 1 && line <= KanaBox->count())
            KanaBox->item(line - 1)->setSelected(true);
    }
    PendingSelection.clear();
}

void TChartPage::SetCurveCount(int count)
{
    // The chart, the parameter grid and the legend are kept at the same curve count.
    Chart().Samples().SetMaxKurven(count);
    KurvenParam321->SetCurveCount(count);
    Legend->SetMaxKurven(count);
}

void TChartPage::ShowCurve(int k, const TKurvenRec &record)
{
    // The grid and the legend get the record as the model holds it after the set, not the argument
    // itself.
    Chart().Samples().SetKurvenRec(k, record, false);
    Legend->SetKurve(k, Chart().Samples().GetKurvenRec(k), false);
    KurvenParam321->SetKurvenRec(k, Chart().Samples().GetKurvenRec(k));
}

void TChartPage::AutoScaleCurves()
{
    for (int k = 0; k < Chart().Samples().MaxKurven(); ++k) {
        float low = 0, high = 0;
        // Every AutoScale here passes false; the chart is then repainted once by the update below.
        Chart().Samples().AutoScale(k, low, high, false);
        KurvenParam321->SetRange(k, low, high);
        Legend->SetKurve(k, Chart().Samples().GetKurvenRec(k), false);
    }
    Kurve321->update();
}

// --- sheets ---

bool TChartPage::ButtonAllowed(int button, const QWidget *sheet) const
{
    // Load acts only on the chart sheet and only when the setup loads chart files. Read acts only
    // on the selection sheet, save and print on the chart or table sheet, and close and help on
    // any sheet.
    switch (button) {
    case 0: return sheet == this && m_setup.loadsChartFiles;
    case 1: return sheet == TabSheet1;
    case 2:
    case 3: return sheet == this || sheet == OXADaten;
    default: return true;
    }
}

bool TChartPage::FocusSheet(const QWidget *sheet, QWidget *selectionFocus)
{
    // Selection sheet: the caller's control; chart sheet: the parameter grid. The table sheet and
    // any other sheet return false.
    QWidget *focus = sheet == TabSheet1 ? selectionFocus : sheet == this ? KurvenParam321 : nullptr;
    if (focus == nullptr)
        return false;
    programClock().pause(200);
    // Returns true even when the control is hidden or disabled and so is not focused.
    if (focus->isVisible() && focus->isEnabled())
        focus->setFocus();
    return true;
}

void TChartPage::SetupValueTable(int rows)
{
    // Shown curves (at least 1) plus the time column; for example, 3 shown curves give 4 columns
    // and none gives 2. Row 0 is the model's header line, split at tabs.
    OXADaten->SetColumns(ValueTableStyles(std::max(1, Chart().Samples().ShownCurveCount()) + 1), m_window.PrintTitle());
    OXADaten->SetRowCount(rows);
    OXADaten->SetRow(0, Chart().Files().HeaderLine(), QLatin1Char('\t'));
}

void TChartPage::FillValueTable()
{
    // At least one sample row is filled even if nothing is visible; 5 visible samples give 6 rows,
    // filled from SampleLine(0) to SampleLine(4).
    const int samples = std::max(1, Chart().View().VisibleCount());
    SetupValueTable(samples + 1);
    for (int i = 0; i < samples; ++i)
        OXADaten->SetRow(i + 1, Chart().Files().SampleLine(i), QLatin1Char('\t'));
}

// --- tool bar ---

void TChartPage::LoadBtnClick()
{
    // Beeps instead of acting silently when ButtonAllowed would refuse the load.
    if (ShownSheet() != this || !m_setup.loadsChartFiles) {
        QApplication::beep();
        return;
    }
    const QString file = ChooseStationFile(&m_window, m_setup.fileDialogTexts, false);
    if (file.isEmpty())
        return;
    // The model returns an empty text on success; any other text is the reason for the refusal,
    // shown on the window.
    const QString refused = Chart().Files().LoadFromFile(file);
    if (!refused.isEmpty()) {
        m_window.ShowError(refused);
        return;
    }
    // The grid and the legend take the curve count that the load left in the model; only the last
    // AutoScale passes true.
    KurvenParam321->SetCurveCount(Chart().Samples().MaxKurven());
    Legend->SetMaxKurven(Chart().Samples().MaxKurven());
    for (int k = 0; k < Chart().Samples().MaxKurven(); ++k) {
        float low = 0, high = 0;
        Chart().Samples().AutoScale(k, low, high, k == Chart().Samples().MaxKurven() - 1);
        KurvenParam321->SetKurvenRec(k, Chart().Samples().GetKurvenRec(k));
        Legend->SetKurve(k, Chart().Samples().GetKurvenRec(k), false);
    }
    Chart().View().ToggleWholeView();
}

void TChartPage::SaveBtnClick()
{
    const QWidget *sheet = ShownSheet();
    if (sheet == this) {
        // The chart sheet saves to the setup's file without asking and reports its path on the
        // status line. The table sheet asks for a name with the save dialog, and other sheets
        // beep.
        const QString file = m_setup.chartFile();
        Chart().Files().SaveToFile(file);
        ShowStatus(m_window.Meld, m_window.Panel1, FormatText(CaptionText(ChartSaved), {file}), 0);
    } else if (sheet == OXADaten) {
        const QString file = ChooseStationFile(&m_window, m_setup.fileDialogTexts, true);
        if (!file.isEmpty())
            OXADaten->SaveToFile(file, QString());
    } else {
        QApplication::beep();
    }
}

void TChartPage::PrintBtnClick()
{
    const QWidget *sheet = ShownSheet();
    // Unlike save, print on another sheet returns without a beep; the lambda prints the sheet that
    // was shown at the click.
    if (sheet != this && sheet != OXADaten)
        return;
    PrintDocument(&m_window, m_window.windowTitle(), [this, sheet](QPrinter &printer) {
        if (sheet == this)
            Kurve321->Print(PrintFontSize(), printer);
        else
            OXADaten->Print({}, PrintFontSize(), printer);
    });
}

// --- chart ---

void TChartPage::BtnNameClick()
{
    // The button toggles the legend. Each showing first copies colours, curve count, date form,
    // title, icon and every curve into it; the last curve passes true.
    if (Legend->isVisible()) {
        Legend->hide();
        return;
    }
    Legend->SetBGColor(Chart().BGColor());
    Legend->SetLnColor(Chart().LnColor());
    Legend->SetMaxKurven(Chart().Samples().MaxKurven());
    Legend->SetDaTiFoKurs(Chart().DaTiForm());
    Legend->SetTitle(m_window.windowTitle());
    Legend->setWindowIcon(ImageListIcon(m_setup.legendIcon));
    for (int k = 0; k < Chart().Samples().MaxKurven(); ++k)
        Legend->SetKurve(k, Chart().Samples().GetKurvenRec(k), k == Chart().Samples().MaxKurven() - 1);
    Legend->ShowBeside(&m_window);
}

void TChartPage::UpDownNachKommaClick()
{
    Chart().SetNachKomma(UpDownNachKomma->value());
    LangDecimalsHint(UpDownNachKomma);
}

void TChartPage::Kurve321CuMoChange(TKursorMode mode)
{
    (mode == kmVerti ? BtnXWert : mode == kmHori ? BtnYWert : BtnZoom)->setChecked(true);
}

void TChartPage::Kurve321Norm(int curve, const TKurvenRec &record)
{
    // The chart normed a curve; the grid and the legend take the new record.
    KurvenParam321->SetKurvenRec(curve, record);
    Legend->SetKurve(curve, record, true);
}

void TChartPage::KurvenParam321Change(int row)
{
    const TKurvenRec record = KurvenParam321->GetKurvenRec(row);
    // An edited row's low and high also become the curve's saved range before the record is
    // applied.
    Chart().Samples().SetOriginalRange(row, record.Low, record.High);
    Chart().Samples().SetKurvenRec(row, record, true);
    Legend->SetKurve(row, Chart().Samples().GetKurvenRec(row), true);
}

void TChartPage::KurvenParam321Norm(int row)
{
    float low = 0, high = 0;
    // The model scales the row's curve to its samples and the grid takes the resulting range.
    Chart().Samples().AutoScale(row, low, high, true);
    KurvenParam321->SetRange(row, low, high);
    Legend->SetKurve(row, Chart().Samples().GetKurvenRec(row), true);
}

// Every curve takes its grid row's record (and its range as the saved one).
void TChartPage::RecordsToChart(bool savedRanges)
{
    // With no curves the loop is skipped. Only the last curve passes true, so the work that flag
    // requests happens once. Column fill saves ranges; row copy and adjust do not.
    const int last = Chart().Samples().MaxKurven() - 1;
    for (int k = 0; k <= last; ++k) {
        const TKurvenRec record = KurvenParam321->GetKurvenRec(k);
        if (savedRanges)
            Chart().Samples().SetOriginalRange(k, record.Low, record.High);
        Chart().Samples().SetKurvenRec(k, record, k == last);
        Legend->SetKurve(k, Chart().Samples().GetKurvenRec(k), k == last);
    }
}

// --- popup ---

TChartPage::PopupOwner TChartPage::PopupOwnerKind() const
{
    // Compares the stored control pointer; a null pointer outside exec gives Other.
    return m_popupOwner == Kurve321          ? PopupOwner::Chart
         : m_popupOwner == KurvenParam321   ? PopupOwner::ParamGrid
         : m_popupOwner == OXADaten         ? PopupOwner::ValueTable
                                            : PopupOwner::Other;
}

void TChartPage::PopupMenu1Popup()
{
    const PopupOwner owner = PopupOwnerKind();
    const bool chart = owner == PopupOwner::Chart, grid = owner == PopupOwner::ParamGrid;
    // Copy works for the chart and the value table; row copy, column fill and adjust only for the
    // grid; colours and date format only for the chart. Gestapelt1 is not changed.
    Zwischenablage1->setEnabled(chart || owner == PopupOwner::ValueTable);
    ZeilenKopieren1->setEnabled(grid);
    SpalteFllen1->setEnabled(grid);
    Anpassen1->setEnabled(grid);
    Linienfarbe1->setEnabled(chart);
    Hintergrundfarbe1->setEnabled(chart);
    Datumformat1->setEnabled(chart);
}

void TChartPage::Zwischenablage1Click()
{
    switch (PopupOwnerKind()) {
    case PopupOwner::Chart: Kurve321->CopyToClipboard(); break;
    case PopupOwner::ValueTable: OXADaten->CopyTableToClipboard(); break;
    // Beeps for a grid or an unknown owner.
    default: QApplication::beep();
    }
}

void TChartPage::ZeilenKopieren1Click()
{
    // Does nothing unless the grid opened the popup, matching the enabling in PopupMenu1Popup.
    if (PopupOwnerKind() != PopupOwner::ParamGrid)
        return;
    TAbfrDlgCopy dialog(&m_window);
    dialog.ApplyLanguageTexts();
    // Row 0 is never offered as a source; the upper row is the grid's last row, 8 for a grid of 9
    // rows.
    dialog.SourceRow = std::max(1, KurvenParam321->Row());
    dialog.UpperRow = KurvenParam321->RowCount() - 1;
    dialog.setWindowTitle(m_window.windowTitle());
    if (dialog.exec() != TAbfrDlgCopy::Confirmed)
        return;
    const RowCopyRange &range = dialog.CopyRequest();
    // The copy changes only the grid, so every row is then pushed into the chart with its saved
    // range left alone.
    KurvenParam321->CopyRow(range.Source, range.First, range.Last);
    RecordsToChart(false);
}

void TChartPage::SpalteFllen1Click()
{
    if (PopupOwnerKind() != PopupOwner::ParamGrid)
        return;
    const int col = KurvenParam321->Col(), row = KurvenParam321->Row();
    // Copies the current cell's value down its whole column, then stores the ranges of all rows as
    // saved ranges.
    KurvenParam321->FillColumn(col, KurvenParam321->Cell(col, row));
    RecordsToChart(true);
}

void TChartPage::Anpassen1Click()
{
    if (PopupOwnerKind() != PopupOwner::ParamGrid)
        return;
    const int row = KurvenParam321->Row();
    // Copies the current row's cells in columns 3 and 4 down those columns.
    for (int col : {3, 4})
        KurvenParam321->FillColumn(col, KurvenParam321->Cell(col, row));
    RecordsToChart(false);
}

QColor TChartPage::ChooseColour(const QColor &initial)
{
    QColorDialog dialog(initial, &m_window);
    // A cancelled dialog returns an invalid colour, so the callers keep the current one.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : QColor();
}

void TChartPage::Linienfarbe1Click()
{
    if (const QColor colour = ChooseColour(Chart().LnColor()); colour.isValid())
        Chart().SetLnColor(colour);
}

void TChartPage::Hintergrundfarbe1Click()
{
    if (const QColor colour = ChooseColour(Chart().BGColor()); colour.isValid())
        Chart().SetBGColor(colour);
}

void TChartPage::Gestapelt1Click()
{
    // The menu check mark follows the model's value after the toggle.
    Chart().SetGestapelt(!Chart().Gestapelt());
    Gestapelt1->setChecked(Chart().Gestapelt());
}

void TChartPage::DateFormatClick(int form)
{
    // The chart and the legend share the date form; the legend is repainted at once.
    Chart().SetDaTiForm(TDaTiForm(form));
    Legend->SetDaTiFoKurs(TDaTiForm(form));
    Legend->update();
}

// --- settings ---

void TChartPage::SaveState(const QString &section) const
{
    ChildHost &host = m_window.Host();
    const QString selection = SelectionText();
    // SELECT is written only when some line is selected.
    if (!selection.isEmpty())
        host.IniWriteString(section, QStringLiteral("SELECT"), selection);
    // Count, grid height, line colour, background colour, decimals and cursor mode. For example,
    // two curves with a 50-high grid in white on black with 2 decimals and zoom mode give
    // "2;50;16777215;0;2;0".
    host.IniWriteString(section, QStringLiteral("KURVE"),
                          QStringLiteral("%1;%2;%3;%4;%5;%6")
                              .arg(Chart().Samples().MaxKurven())
                              .arg(KurvenParam321->height())
                              .arg(ColourToSetting(Chart().LnColor()))
                              .arg(ColourToSetting(Chart().BGColor()))
                              .arg(Chart().NachKomma())
                              .arg(int(Chart().View().KursorModus())));
    // The page index is stored 1-based, as RestoreState checks it.
    host.IniWriteString(section, QStringLiteral("TAB"), QString::number(m_window.PageControl1->currentIndex() + 1));
    for (int k = 0; k < Chart().Samples().MaxKurven(); ++k)
        host.IniWriteString(section, QStringLiteral("KANAL%1").arg(k + 1), KurvenRecToText(Chart().Samples().GetKurvenRec(k)));
}

void TChartPage::RestoreState(const IniFile &settings, const QString &section)
{
    const std::optional<QString> select = settings.Value(section, QStringLiteral("SELECT"));
    // KANAL keys are read only when SELECT exists. The j-th selected number pairs with KANAL j+1:
    // "3;7" puts KANAL1 into ChannelRecs[3] (default colour 3) and KANAL2 into ChannelRecs[7].
    if (select) {
        PendingSelection = LastSelection = *select;
        const QStringList numbers = select->split(QLatin1Char(';'));
        for (int j = 0; j < numbers.size(); ++j) {
            const int channel = CellValue(numbers.at(j));
            const std::optional<QString> record = settings.Value(section, QStringLiteral("KANAL%1").arg(j + 1));
            if (record && channel >= 1 && channel <= MaxChannels)
                ChannelRecs.at(size_t(channel)) = KurvenRecFromText(*record, channel);
        }
    }
    if (const std::optional<QString> kurve = settings.Value(section, QStringLiteral("KURVE"))) {
        const QStringList f = kurve->split(QLatin1Char(';'));
        // Curve count clamped to 1..MaxCurveCount, default 2.
        SetCurveCount(std::clamp(FieldInt(f, 0, 2), 1, ChartSamples::MaxCurveCount));
        const int gridHeight = std::max(0, FieldInt(f, 1, DefaultGridHeight));
        // The chart gets the splitter's rest, at least 1; a 500-high splitter and a grid height of
        // 50 give {450, 50}.
        Splitter1->setSizes({std::max(1, Splitter1->height() - gridHeight), gridHeight});
        KurvenParam321->AdjustColumns();
        // Missing colours fall back to white lines on black, as set up in CreateChartSheet.
        Chart().SetLnColor(ColourFromSetting(FieldInt(f, 2, 0xFFFFFF)));
        Chart().SetBGColor(ColourFromSetting(FieldInt(f, 3, 0)));
        Chart().SetNachKomma(FieldInt(f, 4, 2));
        // A stored mode outside 0..kmHori is clamped into that range.
        Chart().View().SetKursorModus(TKursorMode(std::clamp(FieldInt(f, 5, 0), 0, int(kmHori))));
        UpDownNachKomma->setValue(Chart().NachKomma());
    }
    const int tab = CellValue(settings.ReadString(section, QStringLiteral("TAB"), QStringLiteral("1")));
    // A missing, out-of-range or hidden tab, such as the memo's, falls back to page 1.
    SavedPage = tab >= 1 && tab <= m_window.PageControl1->count() && m_window.PageControl1->isTabVisible(tab - 1) ? tab : 1;
}
