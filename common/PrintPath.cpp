/*
 * Prints through the shared DefaultPrinter when it has a target, meaning a printer or PDF file
 * chosen before. Otherwise it uses the system's default printer, which is then stored in the
 * shared printer. With neither, the user is asked for a PDF file, named after the title by
 * default, and the callback prints into a separate high-resolution PDF printer. PrintDocument
 * returns false only when that dialog is cancelled or yields no file.
 */
#include "PrintPath.h"

#include "OXAunit.h"

#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace {

// A printer named in Printer setup or by the system, or a PDF file chosen there.
bool HasTarget(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty();
}

QString PdfFile(QWidget *parent, const QString &title)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Each run of characters other than word characters, blanks and hyphens becomes one
    // underscore, and the name is cut to 60 characters.
    static const QRegularExpression unsafe(QStringLiteral("[^\\w -]+"));
    dialog.selectFile(QString(title).replace(unsafe, QStringLiteral("_")).left(60).trimmed()
                      + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

bool PrintDocument(QWidget *parent, const QString &title, const std::function<void(QPrinter &)> &print)
{
    QPrinter &chosen = DefaultPrinter();
    if (!HasTarget(chosen)) {
        const QString system = QPrinterInfo::defaultPrinterName();
        if (!system.isEmpty()) {
            chosen.setOutputFormat(QPrinter::NativeFormat);
            chosen.setPrinterName(system);
        }
    }
    if (HasTarget(chosen)) {
        print(chosen);
        return true;
    }
    const QString file = PdfFile(parent, title);
    if (file.isEmpty())
        return false;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    print(pdf);
    return true;
}
