/*
 * Tests of the station dialogs: how the row copy dialog reads its fields and what it returns when
 * run modally, the answers of the unsent-configuration dialog, the pictures on both dialogs'
 * buttons, and the host dialog's label mnemonics in each language. The modal tests queue a
 * zero-delay timer before exec, so their checks and button presses run inside the dialog's own
 * event loop, and then they read the dialog's return code.
 */
#include "AbfrCopy.h"
#include "AbfrKonfi.h"
#include "ClientTexts.h"
#include "host.h"
#include "WindowsTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QAction>
#include <gtest/gtest.h>

TEST(RowCopyRange, RowsAreTakenAsTypedToTheirLow8Bits)
{
    // The preset last row is no limit: the grid keeps the copy within its data rows.
    struct Case { const char *source, *first, *last; int s, f, l; };
    // Each field keeps only its low 8 bits: 300 becomes 300 − 256 = 44, -1 becomes 255, 256
    // becomes 0 and -3 becomes 253. Text that is not a number reads as 0.
    const Case cases[] = {
        {"3", "1", "5", 3, 1, 5},
        {"3", "1", "300", 3, 1, 44},            // low 8 bits
        {"200", "130", "200", 200, 130, 200},   // rows of 128 and above
        {"abc", "abc", "abc", 0, 0, 0},         // not numbers: 0
        {"40", "0", "40", 40, 0, 40},
        {"20", "21", "64", 20, 21, 64},         // beyond a preset of 8
        {" 7 ", "2", "9", 7, 2, 9},
        {"-1", "256", "-3", 255, 0, 253},
    };
    for (const Case &c : cases) {
        const RowCopyRange r = ReadRowCopyRange(c.source, c.first, c.last);
        EXPECT_EQ(r.Source, c.s) << c.source;
        EXPECT_EQ(r.First, c.f) << c.first;
        EXPECT_EQ(r.Last, c.l) << c.last;
    }
}

namespace {
// Runs the dialog modally and presses a button of it once it shows.
template <typename Dialog>
int runAndPress(Dialog &dialog, QAction *button)
{
    // A zero-delay shot runs only once exec has started its event loop; with the button as
    // context, the call is dropped if the button is gone.
    QTimer::singleShot(0, button, [button] { button->trigger(); });
    return dialog.exec();
}

template <typename Dialog>
int runAndClose(Dialog &dialog)
{
    // Closing the window without pressing a button is the case the callers expect to read as
    // cancel.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
    return dialog.exec();
}
}

TEST(TAbfrDlgCopy, ShowsTheCallersRowsAndReturnsTheRange)
{
    TAbfrDlgCopy dialog;
    dialog.SourceRow = 3;
    dialog.UpperRow = 128;
    QLineEdit *source = dialog.Edit1, *first = dialog.Edit2, *last = dialog.Edit3;
    // The fields are checked from inside the running dialog, after the preset rows have been
    // written into them.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(source->text(), "3");
        EXPECT_EQ(last->text(), "128");
        first->setText("100");
        dialog.OKBtnClick();
    });
    EXPECT_EQ(dialog.exec(), TAbfrDlgCopy::Confirmed);
    EXPECT_EQ(dialog.CopyRequest().Source, 3);
    EXPECT_EQ(dialog.CopyRequest().First, 100);
    EXPECT_EQ(dialog.CopyRequest().Last, 128);

    dialog.SourceRow = 5;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(source->text(), "5");
        EXPECT_EQ(first->text(), "100");    // the first target row keeps its last text
        dialog.CancelBtnClick();
    });
    EXPECT_EQ(dialog.exec(), TAbfrDlgCopy::Cancelled);
    // The same dialog runs a third time, and closing it also gives the cancel code.
    EXPECT_EQ(runAndClose(dialog), TAbfrDlgCopy::Cancelled);
}

TEST(TAbfrDlgCopy, PresetLastRowIsNoLimit)
{
    TAbfrDlgCopy dialog;
    dialog.SourceRow = 20;
    // An upper row of 8 lies below the typed last row of 64, and 64 still comes back unchanged.
    dialog.UpperRow = 8;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.Edit2->setText("21");
        dialog.Edit3->setText("64");
        dialog.OKBtnClick();
    });
    EXPECT_EQ(dialog.exec(), TAbfrDlgCopy::Confirmed);
    EXPECT_EQ(dialog.CopyRequest().Source, 20);
    EXPECT_EQ(dialog.CopyRequest().First, 21);
    EXPECT_EQ(dialog.CopyRequest().Last, 64);
}

TEST(TAbfrDlgKonfi, OnlyDiscardAndCancelAnswer)
{
    TAbfrDlgKonfi dialog;
    // With these arguments, send and save start disabled and the label shows the 7.
    dialog.Setup(0, 7);
    EXPECT_FALSE(dialog.TBtn15->isEnabled());
    EXPECT_FALSE(dialog.TBtn17->isEnabled());
    EXPECT_EQ(runAndPress(dialog, dialog.TBtn19), TAbfrDlgKonfi::Discard);
    EXPECT_TRUE(dialog.Label1->text().contains("7")) << dialog.Label1->text().toStdString();
    EXPECT_EQ(runAndPress(dialog, dialog.TBtn21), TAbfrDlgKonfi::Cancel);
    EXPECT_EQ(runAndClose(dialog), TAbfrDlgKonfi::Cancel);

    dialog.ApplyLanguageTexts();    // a language change keeps send and save disabled
    EXPECT_FALSE(dialog.TBtn15->isEnabled());
    EXPECT_FALSE(dialog.TBtn17->isEnabled());
    EXPECT_TRUE(dialog.TBtn19->isEnabled());
}

TEST(StationDialogs, ButtonsCarryThePicturesOfTheImageList)
{
    TAbfrDlgKonfi konfi;
    // The helper compares each button's picture, in order, with the image list entries for the
    // listed numbers.
    EXPECT_EQ(pictures({konfi.TBtn15, konfi.TBtn17, konfi.TBtn19, konfi.TBtn21, konfi.TBtn23}),
              imageList({28, 8, 50, 5, 43}));
    TAbfrDlgCopy copy;
    EXPECT_EQ(pictures({copy.TBtn15, copy.TBtn17, copy.TBtn23}), imageList({51, 5, 43}));
}

TEST(THost, LabelMnemonicsLeadToTheirFieldsInEveryLanguage)
{
    for (TLanguage language : {laGer, laEng, laIta, laPor}) {
        ApplyTextBases(language);
        THost dialog;
        dialog.ApplyTexts();
        int mnemonics = 0;
        for (const QLabel *label : dialog.findChildren<QLabel *>()) {
            if (!label->text().contains('&'))
                continue;
            ++mnemonics;
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString() << " language " << int(language);
        }
        // Each language is expected to give exactly four labels with a mnemonic, each of them with
        // a buddy field.
        EXPECT_EQ(mnemonics, 4) << int(language);
    }
    ApplyTextBases(laGer);
}
