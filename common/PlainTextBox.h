#pragma once
// A message box that shows outside text as it stands and survives its parent's closing.

#include <QMessageBox>
#include <QString>

void ShowPlainTextBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text);
