// Every window's printout in the four languages, read back from its PDF: no word runs past the
// page's printable area, no placeholder and no empty time printed as a date (1899) shows, a
// table's date is in the chosen language and no word that another language says its own way
// stands in it. With OXA_PRINT_SHOTS set to a folder, the PDFs are kept there.

#include "PrintCheck.h"
#include "SchreibForm.h"
#include "StationWalkFixture.h"
#include "Terminal.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <functional>

namespace {

class PrintWalk : public StationWalk
{
protected:
    // Prints as the operator does into a PDF; its words, none when the page prints nothing.
    std::vector<PdfWord> Print(const std::function<void()> &print, const QString &name)
    {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        DefaultPrinter().setOutputFormat(QPrinter::PdfFormat);
        DefaultPrinter().setOutputFileName(pdf);
        QFile::remove(pdf);
        print();
        if (!QFile::exists(pdf))
            return {};
        const QString keep = qEnvironmentVariable("OXA_PRINT_SHOTS");
        if (!keep.isEmpty() && QDir().mkpath(keep)) {
            QFile::remove(QDir(keep).filePath(name + QStringLiteral(".pdf")));
            QFile::copy(pdf, QDir(keep).filePath(name + QStringLiteral(".pdf")));
        }
        return PdfWords(pdf);
    }

    // Prints every page of the window that prints; the number of printouts.
    int PrintPages(QMdiSubWindow *w, const std::function<void()> &print, const QString &name, TLanguage language)
    {
        auto *pages = w->findChild<QTabWidget *>();
        int printed = 0;
        for (int page = 0; page < (pages != nullptr ? pages->count() : 1); ++page) {
            if (pages != nullptr) {
                if (!pages->isTabVisible(page) || !pages->isTabEnabled(page))
                    continue;
                pages->setCurrentIndex(page);
                ProcessEventsFor(20);
            }
            SCOPED_TRACE("page " + std::to_string(page));
            const std::vector<PdfWord> words = Print(print, QStringLiteral("%1-%2-%3").arg(name).arg(int(language)).arg(page));
            if (words.empty())
                continue;
            ++printed;
            const QStringList faults = PrintFaults(words, DefaultPrinter().pageLayout().paintRect(QPageLayout::Point));
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString text = PdfPageTexts(words).join(' ');
            // The channel window numbers its rows "CHN" in every language: there the prefix is not checked.
            std::vector<int> ownWords = {SharedTextId::PrintPage, SharedTextId::PowerTriangleHeading};
            if (name != QLatin1String("channels"))
                ownWords.push_back(SharedTextId::ChannelRowPrefix);
            const QStringList foreign = ForeignWords(text, language, ownWords);
            EXPECT_TRUE(foreign.isEmpty()) << foreign.join(" | ").toStdString() << "\n" << text.toStdString();
            // A table's page head carries today in the chosen language (yesterday when midnight passed).
            if (pages != nullptr && qobject_cast<TParaGrid *>(pages->currentWidget()) != nullptr) {
                const QLocale locale = InterfaceLocale(language);
                const QDate today = QDate::currentDate();
                EXPECT_TRUE(text.contains(locale.toString(today, ShortDateFormat()))
                            || text.contains(locale.toString(today.addDays(-1), ShortDateFormat())))
                    << text.left(300).toStdString();
            }
        }
        return printed;
    }

    // The recorder once it has three samples of its first channel.
    void Record(TSchreibForm *w)
    {
        ASSERT_GT(w->Charts->KanaBox->count(), 0);
        w->Charts->KanaBox->item(0)->setSelected(true);
        w->EditRate->setText(QStringLiteral("1"));
        w->LeseBtnClick();
        ASSERT_TRUE(WaitFor([&] {
            fake.advance(500);
            ProcessEventsFor(5);
            return w->Chart().Samples().WPtr() + 1 >= 3;
        }, 20000));
    }
};

TEST_F(PrintWalk, EveryPrintoutStaysOnThePageInTheChosenLanguage)
{
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        form->Menu().Languages.at(size_t(language))->trigger();
        for (const Stop &stop : Stops) {
            if (stop.row == nullptr)
                continue;
            SCOPED_TRACE(std::string(stop.name) + " in language " + std::to_string(int(language)));
            QMdiSubWindow *w = OpenStop(stop);
            ASSERT_NE(w, nullptr);
            // The command column is wider than the page: a long command stays inside the margin.
            if (auto *transfer = qobject_cast<TTransForm *>(w)) {
                const int row = transfer->TransGrid->RowCount();
                transfer->TransGrid->SetRowCount(row + 1);
                transfer->TransGrid->SetCell(1, row, QStringLiteral("A1:") + QString(" 0123456789").repeated(11));
            }
            EXPECT_GE(PrintPages(w, [w] { PrintButton(w)->trigger(); }, QString::fromLatin1(stop.name), language), 1);
            Close(w);
        }
        const std::pair<const char *, WindowKind> views[] = {{"topology", wkLan}, {"archive", wkWerte}, {"recorder", wkSchreib}};
        for (const auto &[name, kind] : views) {
            SCOPED_TRACE(std::string(name) + " in language " + std::to_string(int(language)));
            QMdiSubWindow *w = OpenStop({name, kind, -1, nullptr});
            ASSERT_NE(w, nullptr);
            auto *station = qobject_cast<TStationForm *>(w);
            if (auto *recorder = qobject_cast<TSchreibForm *>(w)) {
                Record(recorder);
            } else if (kind == wkWerte) {
                station->TBtn15->trigger();
                ASSERT_TRUE(WaitFor([station] { return Idle(station); }, 20000));
            }
            auto *chart = w->findChild<TChartPage *>();
            const std::function<void()> print = chart != nullptr ? std::function<void()>([chart] { chart->PrintBtnClick(); })
                                                                 : [station] { station->BtnPrintClick(); };
            EXPECT_EQ(PrintPages(w, print, QString::fromLatin1(name), language), 2);   // chart or drawing, and table or memo
            Close(w);
        }
        {
            SCOPED_TRACE("terminal in language " + std::to_string(int(language)));
            form->Menu().NewWindow.at(wkTerm)->trigger();
            auto *terminal = qobject_cast<TTermForm *>(form->MdiArea()->subWindowList(QMdiArea::CreationOrder).value(0));
            ASSERT_NE(terminal, nullptr);
            // A line longer than the page is wide goes on in the next.
            terminal->Memo1->setPlainText(QStringLiteral("A1: ver.\n") + QString(30, 'x') + QString(" 0123456789").repeated(20));
            EXPECT_EQ(PrintPages(terminal, [terminal] { terminal->Print1Click(); }, QStringLiteral("terminal"), language), 1);
            terminal->Memo1->document()->setModified(false);
            Close(terminal);
        }
    }
}

} // namespace
