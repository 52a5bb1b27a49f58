#pragma once
// The station windows of the walks, each opened from its menu item against the station
// simulator once it has read its station.

#include "OXAunit.h"
#include "StationWindowFixture.h"
#include "TransForm.h"

#include "AllgForm.h"
#include "KanalForm.h"
#include "LanForm.h"
#include "OptiForm.h"
#include "PanelForm.h"
#include "PassForm.h"
#include "RelaisForm.h"
#include "SchreibForm.h"
#include "VirtuForm.h"
#include "WerteForm.h"
#include "ZaehlForm.h"
#include "ZeitForm.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <vector>

// Another language's form of a text the program makes itself, standing as a word of its own in
// text: the texts of ids that the languages say each their own way. ChannelRowPrefix stands
// before a number.
inline QStringList ForeignWords(const QString &text, TLanguage language, const std::vector<int> &ids)
{
    QStringList found;
    for (const int id : ids) {
        const QString own = LoadText(CaptionBaseOf(language) + id);
        for (const TLanguage other : {laGer, laEng, laIta, laPor}) {
            const QString word = LoadText(CaptionBaseOf(other) + id);
            if (word == own)
                continue;
            const QString number = id == SharedTextId::ChannelRowPrefix ? QStringLiteral("\\d+") : QString();
            const QRegularExpression alone(QStringLiteral("(?<!\\w)%1%2(?!\\w)").arg(QRegularExpression::escape(word), number),
                                           QRegularExpression::UseUnicodePropertiesOption);
            if (text.contains(alone))
                found << word;
        }
    }
    return found;
}

struct Stop
{
    const char *name;
    WindowKind kind;
    int icon;           // -1: none of its own
    const char *row;    // a text of the window's print; nullptr: the window does not print
};
const Stop Stops[] = {
    {"login", wkPass, -1, nullptr},
    {"datetime", wkZeit, -1, nullptr},
    {"general", wkAllg, -1, "Station"},
    {"channels", wkKanal, 18, "CHN1"},
    {"relays", wkRelais, 48, "REL1"},
    {"counters", wkZaehl, 49, "1:"},
    {"transfer", wkTrans, -1, "ver."},
    {"virtual", wkVirtu, -1, "SEITE -1-"},
    {"optimisation", wkOpti, 30, "1."},
};

class StationWalk : public StationWindowFixture
{
protected:
    void SetUp() override
    {
        StationWindowFixture::SetUp();
        // The transfer window starts with its open dialog: a table of one command.
        const QString table = dir.filePath("WALK.TAB");
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ver.\r\n");
        file.close();
        answers.fileName = table;
        discard = true;
        Start();
        form->resize(1024, 768);
        form->show();
    }
    void TearDown() override
    {
        DefaultPrinter().setOutputFileName(QString());
        StationWindowFixture::TearDown();
    }

    // The window of a menu item once it has read its station.
    QMdiSubWindow *OpenStop(const Stop &stop)
    {
        form->Menu().NewWindow.at(stop.kind)->trigger();
        const QList<QMdiSubWindow *> windows = form->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        if (windows.isEmpty())
            return nullptr;
        QMdiSubWindow *w = windows.last();
        const bool loaded = WaitFor([w] {
            const auto *station = qobject_cast<const TStationForm *>(w);
            const auto *gauge = w->findChild<QProgressBar *>();
            return (station == nullptr || station->Steps().StepList.isEmpty()) && gauge != nullptr && gauge->isHidden();
        }, 20000);
        EXPECT_TRUE(loaded);
        ProcessEventsFor(50);
        return w;
    }
    void Close(QMdiSubWindow *w)
    {
        w->close();
        EXPECT_TRUE(WaitFor([this] { return form->MdiArea()->subWindowList().isEmpty(); }));
    }
    static QAction *PrintButton(QMdiSubWindow *w)
    {
        if (auto *station = qobject_cast<TStationForm *>(w))
            return station->TBtn19;
        return qobject_cast<TTransForm *>(w)->TBtn19;
    }
};

