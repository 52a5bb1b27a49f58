/*
 * Stores a child window's bounds and station in its settings section, and fits windows and pages
 * to the desktop. Saving writes POSI through WindowRectText and STATION as address text. Restoring
 * asks WindowRestoreSection for the section, reads POSI with the current bounds as default, clamps
 * it in ParseWindowRect and turns STATION back into a number. TerminalFirstCommand reuses the same
 * address text.
 */
#include "DesktopWindow.h"

#include "IniFile.h"
#include "StationIdent.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <array>

QString SectionName(WindowKind kind, int number)
{
    return QString::fromLatin1(kind.prefix) + QString::number(number);
}

QRect ParseWindowRect(QSize screen, const QString &text, QString *rest)
{
    // Four fields: top, left, width, height; a field that is no number takes its default.
    const std::array<int, 4> defaults = {100, 100, 400, 300};
    std::array<int64_t, 4> field{};
    QString remaining = text;
    // Each pass takes the text up to the next ';'. A missing or non-numeric field takes its
    // default, so "10;20;x" gives top 10, left 20, width 400, height 300.
    for (size_t i = 0; i < field.size(); ++i) {
        const qsizetype sep = remaining.indexOf(QLatin1Char(';'));
        const QString part = sep < 0 ? remaining : remaining.left(sep);
        remaining = sep < 0 ? QString() : remaining.mid(sep + 1);
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        field.at(i) = ok ? value : defaults.at(i);
    }
    if (rest)
        *rest = remaining;

    const int64_t maxW = screen.width(), maxH = screen.height();
    int64_t top = field.at(0), left = field.at(1), width = field.at(2), height = field.at(3);
    const bool cornerOnScreen = left >= 0 && left < maxW && top >= 0 && top < maxH;
    // A size of zero or less, or a corner off the screen, drops all four values: on 1024×768,
    // "-5;10;400;300" becomes left 0, top 0, 512 wide, 384 high.
    if (width <= 0 || height <= 0 || !cornerOnScreen) {
        top = 0;
        left = 0;
        width = maxW / 2;
        height = maxH / 2;
    }
    // Only the size is capped: width 2500 on a 1920 wide screen becomes 1919, and the corner stays
    // where it is.
    if (width >= maxW)
        width = maxW - 1;
    if (height >= maxH)
        height = maxH - 1;
    return QRect(int(left), int(top), int(width), int(height));
}

QSize AvailableScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

void SaveWindowSection(IniFile &settings, WindowKind kind, int number, const QWidget *window,
                       uint8_t station)
{
    const QString section = SectionName(kind, number);
    settings.WriteString(section, QStringLiteral("POSI"), WindowRectText(window->geometry()));
    settings.WriteString(section, QStringLiteral("STATION"), StationToText(station));
}

uint8_t RestoreWindowSection(const IniFile &settings, WindowKind kind, int number, QWidget *window,
                             QSize screen)
{
    const QString section = WindowRestoreSection(settings, kind, number);
    // With the current bounds as default, a section without POSI leaves the window in place, only
    // clamped to the screen.
    const QString posi =
        settings.ReadString(section, QStringLiteral("POSI"), WindowRectText(window->geometry()));
    window->setGeometry(ParseWindowRect(screen, posi));
    return TextToStation(settings.ReadString(section, QStringLiteral("STATION"), QStringLiteral("0")));
}

QString WindowRestoreSection(const IniFile &settings, WindowKind kind, int number)
{
    const QString own = SectionName(kind, number);
    // Without a POSI of its own, the window reads the section named by the bare prefix, which
    // every window of the kind shares.
    if (!settings.ReadString(own, QStringLiteral("POSI"), QString()).isEmpty())
        return own;
    return QString::fromLatin1(kind.prefix);
}

QString WindowRectText(const QRect &r)
{
    return QStringLiteral("%1;%2;%3;%4").arg(r.top()).arg(r.left()).arg(r.width()).arg(r.height());
}

void KeepInsideArea(QMdiSubWindow *window)
{
    const QMdiArea *area = window->mdiArea();
    if (!area || !area->isVisible())
        return;
    const QSize room = area->viewport()->size();
    // The minimum size hint wins over the viewport: a 900 wide window in an 800 wide area becomes
    // 800 wide unless its controls need more.
    window->resize(window->size().boundedTo(room).expandedTo(window->minimumSizeHint()));
    // A window larger than the area keeps its top left corner in view.
    window->move(std::max(0, std::min(window->x(), room.width() - window->width())),
                 std::max(0, std::min(window->y(), room.height() - window->height())));
}

namespace {

class PageScroll : public QScrollArea
{
public:
    // The page's minimum width plus the scroll bar and the frame on both sides, so the page never
    // shrinks beside the bar; the height stays free, so the page can scroll.
    QSize minimumSizeHint() const override
    {
        const int page = widget() != nullptr ? widget()->minimumSizeHint().width() : 0;
        return {page + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), QScrollArea::minimumSizeHint().height()};
    }

protected:
    // Re-asking the hint on the page's layout request keeps that minimum width in step with the
    // page.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();   // the page's texts changed its width
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

QScrollArea *VerticalScroll(QWidget *page)
{
    auto *scroll = new PageScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    // The page's background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    return scroll;
}

void ShowScrolled(QWidget *holder, QWidget *page)
{
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(VerticalScroll(page));
}

QString TerminalFirstCommand(uint8_t station)
{
    const QString address = StationToText(station);
    if (address.isEmpty())
        return QStringLiteral("   ");
    // Station 2 gives "A1: " and so "A1::"; station 11 gives "B: " and so "B::".
    return address.left(address.size() - 1) + QLatin1Char(':');
}
