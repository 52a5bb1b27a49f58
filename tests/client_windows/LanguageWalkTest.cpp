// The walk through every dialog of the client in the four languages: each shows only texts of the
// language library (or names and data no language translates), no two of its controls share a
// mnemonic, no label shows a '&' and no tool bar hides a button. With OXA_WALK_SHOTS set to a folder, a picture of each
// dialog in each language is saved there for a look.

#include "AbfrCopy.h"
#include "AbfrKonfi.h"
#include "AbfrPass.h"
#include "AboutBox.h"
#include "ClientTexts.h"
#include "DialogTexts.h"
#include "Search.h"
#include "Terminal.h"
#include "TitleFit.h"
#include "WindowsTestSupport.h"
#include "domainpw.h"
#include "host.h"
#include "hosts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QStatusBar>

namespace {

class LanguageWalk : public MainFormTest
{
protected:
    void TearDown() override
    {
        SetProgramLanguage(laGer);
        ApplyTextBases(laGer);
        MainFormTest::TearDown();
    }

    // Shows the window, checks it and saves its picture when asked to.
    void Walk(QWidget *window, const QString &name, TLanguage language, const QStringList &allowed = {})
    {
        SCOPED_TRACE(name.toStdString() + " in language " + std::to_string(int(language)));
        window->show();
        QCoreApplication::processEvents();
        QStringList data = allowed + Names();
        for (const QStatusBar *bar : window->findChildren<QStatusBar *>())   // connection, counters, command
            for (const QLabel *panel : bar->findChildren<QLabel *>())
                data << panel->text();
        const QStringList outside = TextsOutsideLibrary(window, CaptionText, HintText, data);
        EXPECT_TRUE(outside.isEmpty()) << outside.join(" | ").toStdString();
        const QStringList shared = SharedMnemonics(window);
        EXPECT_TRUE(shared.isEmpty()) << "shared mnemonics " << shared.join(' ').toStdString();
        const QStringList literal = LiteralAmpersands(window);
        EXPECT_TRUE(literal.isEmpty()) << literal.join(" | ").toStdString();
        const QStringList hidden = HiddenToolButtons(window);
        EXPECT_TRUE(hidden.isEmpty()) << "tool buttons out of view: " << hidden.join(" | ").toStdString();
        const QString shots = qEnvironmentVariable("OXA_WALK_SHOTS");
        if (!shots.isEmpty() && QDir().mkpath(shots))
            window->grab().save(QDir(shots).filePath(QStringLiteral("client-%1-%2.png").arg(name).arg(int(language))));
        window->hide();
    }

    // Names no language translates: the program and executable names.
    static QStringList Names()
    {
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        return {QStringLiteral("OXAwin"), exe, exe.toUpper(), QStringLiteral("OK")};
    }
};

TEST_F(LanguageWalk, EveryDialogShowsOnlyTextsOfItsLanguage)
{
    FitDialogsToTheirTitles(*qApp);   // as the program does at start
    main->show();
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        SetProgramLanguage(language);
        main->ApplyLanguageTexts();
        main->ApplyDialogTexts();
        Walk(main.get(), "main", language);

        TAbfrDlgAbout about(*main, main.get());
        about.FormActivate();
        // Version and the program's date, the date in the language's words.
        const QDate built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
        EXPECT_TRUE(about.Version->text().contains(InterfaceLocale(language).toString(built, ShortDateFormat())))
            << about.Version->text().toStdString();
        Walk(&about, "about", language, {about.Version->text()});
        TAbfrDlgPass pass(main.get());
        Walk(&pass, "password", language);
        TAbfrDlgCopy copy(main.get());
        Walk(&copy, "rowcopy", language);
        TAbfrDlgKonfi konfi(main.get());
        konfi.Setup(1, 3);
        konfi.FormActivate();
        Walk(&konfi, "unsent", language);
        for (QDialog *dialog : std::initializer_list<QDialog *>{main->findChild<TDomainPWDlg *>(), main->findChild<THostlist *>(),
                                                                main->findChild<THost *>()}) {
            ASSERT_NE(dialog, nullptr);
            Walk(dialog, dialog->metaObject()->className(), language);
        }
        TFindDialog find(TFindDialog::Find, CaptionText, main.get());
        Walk(&find, "find", language);
        TFindDialog replace(TFindDialog::Replace, CaptionText, main.get());
        Walk(&replace, "replace", language);
        TTermForm terminal(*main);
        Walk(&terminal, "terminal", language);
    }
}

} // namespace
