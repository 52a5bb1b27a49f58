/*
 * Shows a station network as a drawing, with its bus status in the memo and polled values on a
 * value page that starts hidden. The read button clears the topology and queues an identification;
 * OnIdentified then queues one directory step per listed station, ReadLine feeds their lines into
 * the topology, and LoadFinished lays out the drawing when the last reply was a directory step and
 * then starts polling. The timer queues value steps for the stations picked with a non-left click,
 * grouping their rows by the quantity chosen in the grid, and drops a queue that waits too long.
 * The demo and file load fill the topology offline, with no polling.
 */
#include "LanForm.h"

#include "ClientTexts.h"
#include "Clock.h"
#include "CodePage.h"
#include "ImageList.h"
#include "ParaGrid.h"
#include "ProgramFolder.h"
#include "StationIdent.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <stdexcept>

namespace {

constexpr int ValueRows = 64;
constexpr qint64 MaxFileBytes = 1024 * 1024;
// Indexed by a row's quantity selector: 0 queues nothing, while 1 and 2 add their text after the
// values keyword.
const QString Quantities[] = {QString(), QStringLiteral("Pmom## "), QStringLiteral("EInt## ")};

} // namespace

void TLanPaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (OnPaint)
        OnPaint(painter);
}

void TLanPaintBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (OnMouseUp)
        OnMouseUp(event->position().toPoint(), event->button());
}

void TLanPaintBox::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove)
        OnMouseMove(event->position().toPoint());
}

TLANForm::TLANForm(ChildHost &host)
    : TStationForm(host, LanTextId::Caption, LanTextId::HelpContext, false),
      ScrollBox1(new QScrollArea), PaintBox1(new TLanPaintBox), OXADaten(new TParaGrid), Timer1(new QTimer(this)),
      DrawMenu(new QMenu(this))
{
    setWindowIcon(ImageListIcon(31));
    ScrollBox1->setBackgroundRole(QPalette::Base);
    ScrollBox1->setStyleSheet(QStringLiteral("background: white"));
    PaintBox1->setFixedSize(LanDrawing::MinimumSize);
    // Mouse tracking delivers moves without a pressed button, which the hover text needs. The
    // paint box's own context menu is suppressed so a right click reaches PaintBox1MouseUp, which
    // opens the menu only when the click misses every station.
    PaintBox1->setMouseTracking(true);
    PaintBox1->setContextMenuPolicy(Qt::PreventContextMenu);
    ScrollBox1->setWidget(PaintBox1);
    ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ScrollBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { DrawMenu->popup(ScrollBox1->mapToGlobal(pos)); });
    PaintBox1->OnPaint = [this](QPainter &painter) {
        // Renders the whole drawing on every paint; nothing is drawn until a read, demo or load
        // has filled the topology.
        if (!Topology.Records.empty() || Topology.AttachedStation != 0)
            painter.drawImage(0, 0, Render());
    };
    PaintBox1->OnMouseUp = [this](const QPoint &point, Qt::MouseButton button) {
        Guard([&] { PaintBox1MouseUp(point, button); });
    };
    PaintBox1->OnMouseMove = [this](const QPoint &point) { Guard([&] { PaintBox1MouseMove(point); }); };

    Save1 = DrawMenu->addAction(QString());
    Load1 = DrawMenu->addAction(QString());
    DrawMenu->addSeparator();
    Version1 = DrawMenu->addAction(QString());
    Version1->setCheckable(true);
    CopyGraphic1 = DrawMenu->addAction(QString());
    connect(Save1, &QAction::triggered, this, [this] { Guard([this] { Save1Click(); }); });
    connect(Load1, &QAction::triggered, this, [this] { Guard([this] { Load1Click(); }); });
    connect(Version1, &QAction::triggered, this, [this] { Guard([this] { VersionClick(); }); });
    connect(CopyGraphic1, &QAction::triggered, this, [this] { Guard([this] { CopyGraphic1Click(); }); });

    AddPage(ScrollBox1);
    OXADaten->SetColumns({{.Caption = QString(), .Length = 8, .WidthUnits = 8, .ParaColumnType = ColText}}, QString());
    SetNumberedRowTitles(*OXADaten, CaptionText(SharedTextId::ChannelRowPrefix), ValueRows);
    OXADaten->SetCell(0, 0, QStringLiteral("VISU"));
    AddGridPage(OXADaten);
    {
        // Drawing, bus status, values.
        const QSignalBlocker blocker(PageControl1);
        // Signals are blocked so that moving the value page to the end does not run the
        // page-change handler; the page stays hidden until a station is selected.
        PageControl1->tabBar()->moveTab(PageControl1->indexOf(OXADaten), PageControl1->count() - 1);
    }
    PageControl1->setTabVisible(PageControl1->indexOf(OXADaten), false);
    Memo1->setFont(QFont(QStringLiteral("Courier New")));

    StationSteps &s = Steps();
    s.SetTable({{.Keyword = "whoami"},
                {.Keyword = "aa:dirn_,"},
                {.Keyword = DirCommand},
                {.Keyword = "Bus,Status"},
                {.Keyword = "Zeit~##,"}},
               LanStep::Ident);
    s.ResendLimit = MaxErrors + 1;
    s.WhoAmIToTarget = false;   // the read button asks the attached station, without address
    s.OnIdentified = [this] { QueueStations(); };
    // Keeps the step of the reply being read, so LoadFinished can tell whether a directory reply
    // has just ended.
    s.OnBeforeReply = [this](const CommandRecord &head, QStringList &) { m_replyStep = head.Step; };
    s.OnLine = [this](const CommandRecord &head, int index, const QString &line) { return ReadLine(head, index, line); };
    using namespace LanTextId;
    // Demo, read and font are disabled while busy; without access, only the read button is
    // disabled.
    SetToolBar({{Demo, [this] { BtnDemoClick(); }, 31},
                {Read, [this] { BtnLeseClick(); }, 28},
                {Font, [this] { BtnFontClick(); }, 44},
                {StationTextId::Print, [this] { BtnPrintClick(); }},
                {StationTextId::Close, [this] { BtnCloseClick(); }},
                {StationTextId::Help, [this] { TBtn23Click(); }}},
               {.busy = {0, 0, 0, 1, 1, 1},
                .ready = {1, 1, 1, 1, 1, 1},
                .noAccess = {1, 0, 1, 1, 1, 1},
                .timeout = {1, 1, 1, 1, 1, 1},   // reading again leaves the timeout
                .secondWrites = false});
    Timer1->setInterval(TimerInterval);
    connect(Timer1, &QTimer::timeout, this, [this] { Guard([this] { Timer1Timer(); }); });
    Timer1->start();
    FinishCreate();
    m_lastSend = programClock().tickMs();
}

void TLANForm::ApplyWindowTexts()
{
    {
        const QSignalBlocker blocker(PageControl1);
        LangPageControl(PageControl1, nullptr, LanTextId::Pages, PageControl1->count());
    }
    LangMenuItem(Save1, true, QIcon(), LanTextId::Save, LanTextId::HelpContext);
    LangMenuItem(Load1, true, QIcon(), LanTextId::Load, LanTextId::HelpContext);
    LangMenuItem(Version1, true, QIcon(), LanTextId::Version, LanTextId::HelpContext);
    LangMenuItem(CopyGraphic1, true, QIcon(), LanTextId::CopyGraphic, LanTextId::HelpContext);
    Drawing.LegendL = CaptionText(LanTextId::LegendL);
    Drawing.LegendR = CaptionText(LanTextId::LegendR);
}

// The memo holds the bus status, which a page change leaves as it is.
void TLANForm::PageControl1Change(int index)
{
    UpdatePageButtons();
    ShowStationStatus();
    FocusPageLater(index);
}

bool TLANForm::ButtonAllowed(int button, const QWidget *page) const
{
    // The demo shows on the drawing page only.
    return button != 0 || page == ScrollBox1;
}

void TLANForm::StartRead()
{
    StationSteps &s = Steps();
    Topology.Clear();
    ErrorCount = 0;
    m_tooManyErrors = false;
    s.StepList.Clear();
    s.TimedOut = false;
    s.QueueIdentification();
    // Polling waits until LoadFinished has laid out the new topology; a live read always clears
    // Offline.
    PollingOff = true;
    Offline = false;
}

void TLANForm::SendFirstStep()
{
    StationSteps &s = Steps();
    if (s.TimedOut || s.StepList.isEmpty()) {
        s.StepList.Clear();
        return;
    }
    // Timer1Timer measures from this send time when it drops a queue that has waited more than two
    // intervals.
    m_lastSend = programClock().tickMs();
    SendQueueHead();
}

void TLANForm::BtnLeseClick()
{
    StartRead();
    SendFirstStep();
}

// One step 2 per listed station; the command is built from the station's number alone.
void TLANForm::QueueStations()
{
    for (const QString &line : Steps().Stations)
        if (const uint8_t station = LanTopology::ListedStation(line); station != 0)
            Steps().QueueStep(LanStep::Dir, DirCommand, station);
}

bool TLANForm::ReadLine(const CommandRecord &head, int index, const QString &line)
{
    switch (head.Step) {
    case LanStep::Dir:
        if (Topology.ReadDirLine(line) != LanTopology::LineKind::Unreadable)
            return true;
        Memo1->appendPlainText(QStringLiteral("LAN-ERR:%1 ->%2").arg(ErrorCount).arg(line));
        // Each unreadable line is logged with the count of errors before it. Up to MaxErrors such
        // lines return false; the next one cuts the read short.
        if (++ErrorCount <= MaxErrors)
            return false;
        // Too many: this step ends the read.
        m_tooManyErrors = true;
        // Removes every queued step except the current one, so this directory reply ends the read
        // and LoadFinished reports the error.
        while (Steps().StepList.Count() > 1)
            Steps().StepList.Delete(1);
        return true;
    case LanStep::Bus:
        Memo1->appendPlainText(OemToAnsiText(line));
        return true;
    case LanStep::Values:
        ReadValueLine(head, index, line);
        return true;
    default:
        return true;
    }
}

int TLANForm::SelectedRank(uint8_t station) const
{
    // Gives the station's 1-based place among the selected records in record order, or 0 when it
    // is unselected or absent: with stations 3 and 7 selected and 5 not, station 7 gives 2.
    // SetValueColumns and Timer1Timer assign column pairs in the same order.
    int rank = 0;
    for (const auto &[number, r] : Topology.Records) {
        rank += r.Selected ? 1 : 0;
        if (number == station)
            return r.Selected ? rank : 0;
    }
    return 0;
}

void TLANForm::ReadValueLine(const CommandRecord &head, int index, const QString &line)
{
    const int rank = SelectedRank(head.Station);
    const TopologyRecord *r = Topology.Find(head.Station);
    // Rank 1 owns column 1 (quantity) and column 2 (value), so the value column is twice the rank.
    const int col = 2 * rank;
    if (rank == 0 || r == nullptr || col >= OXADaten->ColCount())
        return;
    // The first reply line is the column's heading and goes to row 0.
    if (index == 1) {
        OXADaten->SetCell(col, 0, line);
        return;
    }
    int row = 0;
    for (const QString &field : line.split(QLatin1Char(';'))) {
        // Each field goes to the next row whose selector matches this step's quantity: with rows 2
        // and 5 on quantity 1, the first field lands in row 2 and the second in row 5.
        do
            ++row;
        while (row <= ValueRows && r->Selectors.at(size_t(row)) != head.Selector);
        if (row > ValueRows || row >= OXADaten->RowCount())
            return;   // more fields than rows of this quantity
        OXADaten->SetCell(col, row, field);
    }
}

void TLANForm::WMStationReply(const QStringList &lines)
{
    if (m_dropped && Steps().StepList.isEmpty()) {
        m_dropped = false;   // the late reply of a dropped poll
        return;
    }
    TStationForm::WMStationReply(lines);
}

void TLANForm::LoadFinished(bool)
{
    SetToolbarState(ToolbarState::Ready);
    ShowStationStatus();
    // Only the end of a directory reply lays out the drawing; bus and value replies just refresh
    // the toolbar and the status. Polling starts only when the layout succeeded on a live read.
    if (m_replyStep == LanStep::Dir) {
        Topology.AttachedStation = Steps().AttachedStation;
        if (LayOut() && !Offline)
            PollingOff = false;
    }
    if (m_tooManyErrors) {
        m_tooManyErrors = false;
        ShowError(QStringLiteral("MAX-FEHLERZAHL"));
    }
}

bool TLANForm::LayOut()
{
    QSize box;
    bool grew = false;
    if (!Drawing.Layout(PaintBox1->font(), box, grew)) {
        ShowError(CaptionText(LanTextId::NoLayout));
        return false;
    }
    PaintBox1->setFixedSize(box);
    if (grew)
        QApplication::beep();
    PaintBox1->update();
    return true;
}

QImage TLANForm::Render()
{
    QImage image(PaintBox1->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(PaintBox1->font());
    // The title carries the window caption and the current time, so every paint shows a fresh
    // stamp.
    Drawing.Title = QStringLiteral("%1 %2").arg(windowTitle(), QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    Drawing.Draw(painter, true, Drawing.RowOffset(), image.width(), image.height(), 2);
    return image;
}

void TLANForm::PrintDrawing(QPrinter &printer)
{
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // A portrait page gives the drawing half its height; a landscape page gives it the full
    // height.
    const int height = printer.pageLayout().orientation() == QPageLayout::Landscape ? page.height() : page.height() / 2;
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer could not be started");
    QFont font = PaintBox1->font();
    font.setFixedPitch(true);
    // A QFont made for the printer as paint device is scaled to the printer's resolution, so boxes
    // measured from it fit the page.
    painter.setFont(QFont(font, &printer));
    Drawing.Title = QStringLiteral("%1 %2").arg(windowTitle(), QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    // Uses the same passes as on screen: a dry placement from row 0 at pen width 8, a measurement
    // of the row span, then the drawing centred by RowOffset.
    Drawing.Draw(painter, false, 0, page.width(), height, 8);
    Drawing.MeasureLayout();
    Drawing.Draw(painter, true, Drawing.RowOffset(), page.width(), height, 8);
    painter.end();
    // The screen's measures again.
    LayOut();
}

void TLANForm::PrintPage(QWidget *page, QPrinter &printer)
{
    if (page == ScrollBox1)
        PrintDrawing(printer);
    else
        TStationForm::PrintPage(page, printer);
}

void TLANForm::SetValueColumns()
{
    std::vector<TParaTabStyle> styles{{.Caption = QString(), .Length = 8, .WidthUnits = 8, .ParaColumnType = ColText}};
    for (const auto &[station, r] : Topology.Records) {
        if (!r.Selected)
            continue;
        styles.push_back({.CaptionId = 0, .Caption = QString(), .Choices = QStringLiteral("AUS;PMOM;EINT"), .Length = 5,
                          .WidthUnits = 5, .ParaColumnType = ColList});
        styles.push_back({.CaptionId = 0, .Caption = QString(), .Length = 8, .WidthUnits = 10, .ParaColumnType = ColText});
    }
    OXADaten->SetColumns(styles, OXADaten->Title);
    SetNumberedRowTitles(*OXADaten, CaptionText(SharedTextId::ChannelRowPrefix), ValueRows);
    OXADaten->SetCell(0, 0, QStringLiteral("VISU"));
    // Every quantity cell of every station is reset to "0" after each rebuild, so toggling one
    // station resets the choices of all of them. Row 0 holds "StKe" until the timer writes the
    // station text there.
    for (int col = 1; col < OXADaten->ColCount(); col += 2) {
        OXADaten->SetCell(col, 0, QStringLiteral("StKe"));
        for (int row = 1; row <= ValueRows; ++row)
            OXADaten->SetCell(col, row, QStringLiteral("0"));
    }
    OXADaten->FitColumnWidths();
}

void TLANForm::PaintBox1MouseUp(const QPoint &point, Qt::MouseButton button)
{
    const TopologyRecord *hit = Drawing.StationAt(point);
    // A demo or a loaded file polls nothing, but its stations' bus status may be asked.
    if (hit == nullptr || (Offline && button != Qt::LeftButton)) {
        if (button == Qt::RightButton)
            DrawMenu->popup(PaintBox1->mapToGlobal(point));
        return;
    }
    TopologyRecord &r = *Topology.Find(hit->Station);
    // Any other button on a station toggles its selection, shows the value page and rebuilds the
    // column pairs.
    if (button != Qt::LeftButton) {
        PageControl1->setTabVisible(PageControl1->indexOf(OXADaten), true);
        r.Selected = !r.Selected;
        SetValueColumns();
    } else if (!r.Queried) {
        Memo1->appendPlainText(StationToText(r.Station));
        r.Queried = true;
        Steps().QueueStep(LanStep::Bus, Steps().Keyword(LanStep::Bus), r.Station);
        // The step is sent at once only when the queue was empty; otherwise it stays behind the
        // steps already queued.
        if (Steps().StepList.Count() == 1)
            SendFirstStep();
    }
    PaintBox1->update();
}

void TLANForm::PaintBox1MouseMove(const QPoint &point)
{
    const TopologyRecord *r = Drawing.StationAt(point);
    // The status line changes only when the pointer enters a different station; moving off the
    // boxes keeps the last text.
    if (r == nullptr || r->Station == m_hover)
        return;
    m_hover = r->Station;
    Meld->setText(QStringLiteral("%1%2 (Typ:%3/Vers:%4)")
                      .arg(StationToText(r->Station), r->Name,
                           QString::fromLatin1(ModelNames.at(size_t(std::clamp(r->Model, 0, ModelCount - 1)))), r->Version));
}

void TLANForm::Timer1Timer()
{
    StationSteps &s = Steps();
    if (PollingOff || Offline)
        return;
    if (!s.StepList.isEmpty()) {
        // A queue still pending two timer intervals after its last send is dropped, and m_dropped
        // lets WMStationReply discard the late reply it may still bring.
        if (programClock().tickMs() - m_lastSend > 2 * TimerInterval) {
            s.StepList.Clear();
            m_dropped = true;
            Gauge1->hide();
            Gauge1->setValue(0);
            SetToolbarState(ToolbarState::Ready);
        }
        return;
    }
    // Selected stations take column pairs from column 1 in record order, the same order
    // SelectedRank counts; a station beyond the grid's last pair is not polled.
    int col = 1;
    for (auto &[station, r] : Topology.Records) {
        if (!r.Selected)
            continue;
        if (col + 1 >= OXADaten->ColCount())
            break;
        OXADaten->SetCell(col, 0, StationToText(station));
        std::array<std::vector<uint8_t>, 3> rows;
        for (int row = 1; row <= ValueRows; ++row) {
            const int selector = CellValue(OXADaten->GetCell(col, row));
            // Each row's quantity choice is stored on the record, where ReadValueLine looks it up;
            // a value outside 0 to 2 counts as 0, and such a row is not polled.
            r.Selectors.at(size_t(row)) = uint8_t(selector >= 0 && selector <= 2 ? selector : 0);
            rows.at(r.Selectors.at(size_t(row))).push_back(uint8_t(row));
        }
        for (int quantity = 1; quantity <= 2; ++quantity) {
            if (rows.at(size_t(quantity)).empty())
                continue;
            // Each row list ends with a 0 before it becomes text. Rows 1 to 3 on quantity 1 and
            // row 5 on quantity 2 queue two steps, each with its quantity as the step's selector.
            rows.at(size_t(quantity)).push_back(0);
            s.QueueStep(LanStep::Values, s.Keyword(LanStep::Values) + Quantities[quantity] + RangeListText(rows.at(size_t(quantity))),
                        station, quantity);
        }
        // The value cells are cleared to "0" before the new replies arrive.
        for (int row = 1; row <= ValueRows; ++row)
            OXADaten->SetCell(col + 1, row, QStringLiteral("0"));
        col += 2;
    }
    SendFirstStep();
}

QString TLANForm::TopologyFile() const
{
    return ProgramFolder::dataFolder() + FileName;
}

void TLANForm::Save1Click()
{
    const QString path = TopologyFile();
    WriteAnsiFile(path, Topology.FileText());
    ShowStatus(Meld, Panel1, QStringLiteral("SAVED TO: %1").arg(path), 0);
}

void TLANForm::Load1Click()
{
    const QString path = TopologyFile();
    ShowStatus(Meld, Panel1, QStringLiteral("LOAD FROM: %1").arg(path), 0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    // A file larger than 1 MiB is refused as the wrong format before anything is read from it.
    if (file.size() > MaxFileBytes)
        throw std::runtime_error(CaptionText(SharedTextId::WrongFileFormat).toStdString());
    // When the topology rejects the text, the form returns without going offline or laying out.
    if (!Topology.LoadFileText(AnsiToUnicode(file.readAll())))
        return;
    Offline = true;
    PollingOff = true;
    LayOut();
}

void TLANForm::BtnDemoClick()
{
    DemoIndex = (DemoIndex + 1) % LanTopology::DemoNetworks;
    // Seeded from the current time, so each click starts from a new seed.
    QRandomGenerator random{quint32(QDateTime::currentMSecsSinceEpoch())};
    Topology.BuildDemo(DemoIndex, random);
    Offline = true;
    PollingOff = true;
    LayOut();
}

void TLANForm::BtnFontClick()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, PaintBox1->font(), this);
    if (!ok)
        return;
    // A new font changes every box size, so the layout and the paint box size are recomputed.
    PaintBox1->setFont(font);
    LayOut();
}

void TLANForm::VersionClick()
{
    // Only repaints: Draw sizes the boxes for the new labels, but the paint box keeps the size
    // from the last layout.
    Drawing.VersionLabels = Version1->isChecked();
    PaintBox1->update();
}

void TLANForm::CopyGraphic1Click()
{
    // Puts the same image as the screen on the clipboard, stamped with the current time.
    QGuiApplication::clipboard()->setImage(Render());
}
