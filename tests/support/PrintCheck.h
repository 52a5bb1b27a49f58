#pragma once
// A printout read back from its PDF with pdftotext (poppler-utils): each word with its box on its
// page, in points, and the faults an operator would see on paper.

#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

struct PdfWord
{
    int page = 0;   // from 0
    QRectF box;
    QString text;
};

// The words of the file; empty, with a failure noted, when pdftotext cannot read it.
std::vector<PdfWord> PdfWords(const QString &pdfFile);

// The text of each page, its words joined by blanks in reading order, line by line.
QStringList PdfPageTexts(const std::vector<PdfWord> &words);

// Words that run past the printable area (a half point of slack), and pages that show a
// placeholder ("%s", "%d", "%1", "UNKNOWN") or a date of 1899 (an empty time printed as a date).
QStringList PrintFaults(const std::vector<PdfWord> &words, const QRectF &printable);
