#pragma once
// The topology window: asks the attached station for the stations of the bus and each of them
// for its links, lays the network out and draws it, shows a station's bus status in the memo
// and polls chosen values of chosen stations on its own six-second timer. Saves and loads the
// topology as "TOPOLOGY.LAN" and shows example networks.

#include "LanDrawing.h"
#include "StationForm.h"

class QPrinter;
class QScrollArea;
class QTimer;

namespace LanTextId {
constexpr int Caption = 650;       // pages 655 .. 657
constexpr int Save = 651, Load = 652, Version = 653, CopyGraphic = 654;
constexpr int Pages = 655;
constexpr int Read = 108, Font = 109, Demo = 110;
constexpr int NoLayout = 158, LegendL = 162, LegendR = 163;
constexpr int HelpContext = 720;
} // namespace LanTextId

namespace LanStep {
constexpr int Ident = 1, Dir = 2, Bus = 3, Values = 4;
}

// The drawing surface; its owner paints and takes the mouse.
class TLanPaintBox : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(QPainter &)> OnPaint;
    std::function<void(const QPoint &, Qt::MouseButton)> OnMouseUp;
    std::function<void(const QPoint &)> OnMouseMove;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

inline constexpr WindowKind wkLan{15, "Lan"};

class TLANForm : public TStationForm
{
    Q_OBJECT
public:
    static constexpr int TimerInterval = 6000;
    static constexpr int MaxErrors = 50;
    static inline const QString FileName = QStringLiteral("TOPOLOGY.LAN");
    static inline const QString DirCommand = QStringLiteral("dirs###,ver&.,station&.+");

    explicit TLANForm(ChildHost &host);
    WindowKind Kind() const override { return wkLan; }

    LanTopology Topology;
    LanDrawing Drawing{Topology};
    QScrollArea *ScrollBox1;
    TLanPaintBox *PaintBox1;
    TParaGrid *OXADaten;
    QTimer *Timer1;
    QMenu *DrawMenu;                   // the drawing's popup
    QAction *Save1, *Load1, *Version1, *CopyGraphic1;
    bool PollingOff = true;
    bool Offline = false;              // a demo or a loaded file: no station is asked
    int ErrorCount = 0;
    int DemoIndex = 1;

    void BtnDemoClick();
    void BtnLeseClick();
    void BtnFontClick();
    void Timer1Timer();
    void PaintBox1MouseUp(const QPoint &point, Qt::MouseButton button);
    void PaintBox1MouseMove(const QPoint &point);
    void Save1Click();
    void Load1Click();
    void VersionClick();
    void CopyGraphic1Click();
    void StartRead();
    void SendFirstStep();
    // The drawing as the screen shows it.
    QImage Render();
    void PrintDrawing(QPrinter &printer);
    QString TopologyFile() const;

protected:
    // Nothing to send: no preview of changes, no question about unsent ones.
    int CountChanges() const override { return 0; }
    void PageControl1Change(int index) override;
    bool ButtonAllowed(int button, const QWidget *page) const override;
    void PrintPage(QWidget *page, QPrinter &printer) override;
    void LoadFinished(bool writeAllowed) override;
    void WMStationReply(const QStringList &lines) override;
    void ApplyWindowTexts() override;

private:
    void QueueStations();
    bool ReadLine(const CommandRecord &head, int index, const QString &line);
    void ReadValueLine(const CommandRecord &head, int index, const QString &line);
    bool LayOut();
    void SetValueColumns();
    int SelectedRank(uint8_t station) const;

    int m_replyStep = -1;
    bool m_tooManyErrors = false;
    bool m_dropped = false;
    int64_t m_lastSend = 0;
    uint8_t m_hover = 0;
};
