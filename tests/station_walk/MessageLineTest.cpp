// Every station window against a station that puts a message line before the data of each
// reply: the window reads the same values as without it, counts no change, closes without the
// unsent-changes query, and "Senden an" writes the station's values back as they were.

#include "StationWalkFixture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <algorithm>

namespace {

const char *const Message = "<<WARTUNG FAELLIG>>";

struct Kind
{
    const char *name;
    WindowKind kind;
};
const Kind Kinds[] = {
    {"channels", wkKanal}, {"counters", wkZaehl},  {"relays", wkRelais},      {"virtual", wkVirtu},
    {"general", wkAllg},   {"login", wkPass},      {"optimisation", wkOpti}, {"archive", wkWerte},
};

// What a window shows of its station: grids, lists, fields, choices and switches; not the
// status line nor the memo, which show the message.
QStringList Contents(const QWidget *w)
{
    QStringList shown;
    for (const TParaGrid *grid : w->findChildren<TParaGrid *>())
        shown << grid->TableText();
    for (const QListWidget *list : w->findChildren<QListWidget *>())
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
    for (const QComboBox *combo : w->findChildren<QComboBox *>()) {
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        shown << QString::number(combo->currentIndex());
    }
    for (const QLineEdit *edit : w->findChildren<QLineEdit *>())
        if (qobject_cast<const QComboBox *>(edit->parent()) == nullptr
            && qobject_cast<const QAbstractSpinBox *>(edit->parent()) == nullptr)
            shown << edit->text();
    for (const QSpinBox *spin : w->findChildren<QSpinBox *>())
        shown << QString::number(spin->value());
    for (const QCheckBox *check : w->findChildren<QCheckBox *>())
        shown << QString::number(check->isChecked());
    return shown;
}

class MessageLineWindow : public StationWindowFixture
{
protected:
    // Closing asks no unsent-changes query.
    void CloseUnasked(TStationForm *w)
    {
        // The boxes of the load first: they belong to the window.
        ProcessEventsFor(50);
        EXPECT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        w->close();
        EXPECT_TRUE(WaitFor([this] { return form->MdiArea()->subWindowList().isEmpty(); }));
        EXPECT_TRUE(answers.seen.filter("Änderungen").isEmpty()) << answers.seen.join('\n').toStdString();
    }
};

class MessageLine : public MessageLineWindow, public ::testing::WithParamInterface<Kind>
{
protected:
    TStationForm *OpenKind() { return OpenLoaded<TStationForm>(GetParam().kind); }
};

TEST_P(MessageLine, BeforeTheDataChangesNothing)
{
    TStationForm *plain = OpenKind();
    ASSERT_NE(plain, nullptr);
    const QStringList expected = Contents(plain);
    CloseUnasked(plain);

    server.answer = [this](const QString &request) { return QStringList{Message} + server.model.answer(request); };
    TStationForm *w = OpenKind();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Contents(w), expected);
    EXPECT_EQ(w->Steps().ShownStation, 2);
    EXPECT_TRUE(WaitFor([this] { return answers.seen.contains(Message); }));
    for (TParaGrid *grid : w->Grids())
        EXPECT_EQ(grid->CountChanged(), 0);

    if (!w->Grids().empty()) {
        // All values back to the station: each is what it held.
        const std::map<QString, std::vector<QString>> before = server.model.find(2)->params;
        w->PopupMenu1Popup();
        w->SendenAn1->actions().last()->trigger();   // the selector's first entry, A1
        ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000));
        const std::map<QString, std::vector<QString>> &after = server.model.find(2)->params;
        for (const auto &[keyword, values] : before) {
            if (keyword == "LONNEU")   // the channel window's "take the LON values"
                continue;
            // Rows past the station's were empty in the grid and are written so.
            const std::vector<QString> &written = after.at(keyword);
            EXPECT_EQ(std::vector<QString>(written.begin(), written.begin() + std::min(written.size(), values.size())),
                      values) << keyword.toStdString();
            EXPECT_TRUE(std::all_of(written.begin() + std::min(written.size(), values.size()), written.end(),
                                    [](const QString &v) { return v.isEmpty(); })) << keyword.toStdString();
        }
    }
    CloseUnasked(w);
}

// A read that brings no data line changes nothing: the grid keeps its zeros and counts no
// change, so that closing asks nothing.
TEST_F(MessageLineWindow, AReadWithoutDataCountsNoChange)
{
    server.answer = [this](const QString &request) {
        return request.contains("RelaisName") ? QStringList{Message} : server.model.answer(request);
    };
    TStationForm *w = OpenLoaded<TStationForm>(wkRelais);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Column(w->Grids().front(), 1), QStringList(6, "0"));
    EXPECT_EQ(w->Grids().front()->CountChanged(), 0);
    CloseUnasked(w);
}

INSTANTIATE_TEST_SUITE_P(Windows, MessageLine, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<Kind> &info) { return std::string(info.param.name); });

} // namespace
