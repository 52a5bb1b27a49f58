#pragma once
// The one way the windows print: on the printer chosen in Printer setup, else on the system's
// default printer; where the system has no printer at all the operator is offered a PDF file.

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

// Hands print the printer to draw the document on. False: the operator cancelled the PDF file.
// What print throws (a printer that cannot be opened) reaches the caller.
bool PrintDocument(QWidget *parent, const QString &title, const std::function<void(QPrinter &)> &print);
