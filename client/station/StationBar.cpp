// The controls above the pages of every station window, the memo page and the window's body.
#include "StationForm.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

QComboBox *CreateStationSelector()
{
    auto *selector = new QComboBox;
    selector->setMinimumContentsLength(20);
    // As wide as its longest entry, up to twice its least width: the entries are the stations'.
    selector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    selector->setMaximumWidth(2 * selector->minimumSizeHint().width());
    return selector;
}

StationBar CreateStationBar()
{
    StationBar bar;
    bar.panel = new QWidget;
    bar.panel->setAutoFillBackground(true);
    bar.selector = CreateStationSelector();
    bar.status = new QLabel;
    bar.status->setTextFormat(Qt::PlainText);
    bar.gauge = new QProgressBar;
    bar.gauge->setFixedWidth(150);
    bar.gauge->setRange(0, 100);
    bar.layout = new QHBoxLayout(bar.panel);
    bar.layout->addWidget(bar.selector);
    bar.layout->addWidget(bar.status, 1);
    bar.layout->addWidget(bar.gauge);
    return bar;
}

QPlainTextEdit *CreateStationMemo()
{
    auto *memo = new QPlainTextEdit;
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    memo->setFont(courier);
    return memo;
}

QWidget *CreateStationBody(QWidget *bar, QWidget *pages, QWidget *toolBar)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(pages, 1);
    layout->addWidget(toolBar);
    return body;
}
