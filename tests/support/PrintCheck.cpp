/*
 * Reads the words of a PDF through pdftotext -bbox, each with its page and box, and checks a
 * printout: PdfPageTexts rebuilds each page's text in reading order, and PrintFaults reports words
 * outside the printable area and pages still showing a placeholder.
 */
#include "PrintCheck.h"

#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

std::vector<PdfWord> PdfWords(const QString &pdfFile)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
    // A missing program, a run over a minute or a non-zero exit records a test failure and yields
    // no words, so the checks that follow find nothing.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitStatus() != QProcess::NormalExit
        || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext cannot read " << pdfFile.toStdString() << ": "
                      << pdftotext.readAllStandardError().toStdString() << pdftotext.errorString().toStdString();
        return {};
    }
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    // Each "<page " marker advances the counter, so the first page is 0; a word before any marker
    // is put on page 0.
    int page = -1;
    for (auto m = item.globalMatch(html); m.hasNext();) {
        const auto match = m.next();
        if (match.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        QString text = match.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&apos;"), QLatin1String("'"));
        // &amp; is decoded last, so "&amp;lt;" becomes "&lt;" and not "<".
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.push_back({std::max(page, 0), QRectF(topLeft, bottomRight), text});
    }
    return words;
}

QStringList PdfPageTexts(const std::vector<PdfWord> &words)
{
    // In reading order: line by line (the words of a line share their top), each from the left.
    std::vector<PdfWord> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord &a, const PdfWord &b) {
        // Doubling the top before rounding groups tops within the same half unit: 100.1 and 100.2
        // both give 200 and form one line; the stable sort keeps pdftotext's order for words at
        // the same spot.
        const auto line = [](const PdfWord &w) { return std::pair(w.page, std::lround(w.box.top() * 2)); };
        return line(a) != line(b) ? line(a) < line(b) : a.box.left() < b.box.left();
    });
    QStringList pages;
    for (const PdfWord &word : sorted) {
        // Pages without words before the last word's page get empty texts; pages after it are not
        // listed.
        while (pages.size() <= word.page)
            pages << QString();
        QString &page = pages[word.page];
        page += (page.isEmpty() ? QString() : QStringLiteral(" ")) + word.text;
    }
    return pages;
}

QStringList PrintFaults(const std::vector<PdfWord> &words, const QRectF &printable)
{
    QStringList faults;
    // Half a unit of slack on each side; a word passes only if its whole box lies inside.
    const QRectF area = printable.adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const PdfWord &word : words)
        if (!area.contains(word.box))
            faults << QStringLiteral("page %1: \"%2\" at %3..%4 x %5..%6 runs past %7..%8 x %9..%10")
                          .arg(word.page + 1)
                          .arg(word.text)
                          .arg(word.box.left()).arg(word.box.right()).arg(word.box.top()).arg(word.box.bottom())
                          .arg(printable.left()).arg(printable.right()).arg(printable.top()).arg(printable.bottom());
    static const QRegularExpression placeholder(QStringLiteral("%s|%d|%1|UNKNOWN|1899"));
    const QStringList pages = PdfPageTexts(words);
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (const auto m = placeholder.match(pages.at(i)); m.hasMatch())
            faults << QStringLiteral("page %1 shows \"%2\": %3").arg(i + 1).arg(m.captured(0), pages.at(i).left(300));
    return faults;
}
