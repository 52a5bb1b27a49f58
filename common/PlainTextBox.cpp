#include "PlainTextBox.h"

#include <QPointer>

void ShowPlainTextBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    // On the heap: a reply may close the parent while the box waits, and the parent takes it along.
    QPointer<QMessageBox> box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->exec();
    delete box;
}
