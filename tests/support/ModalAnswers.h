#pragma once
// Answers the message boxes and dialogs that open modally while it lives, each showing once,
// and notes what they were.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class QDialog;

class ModalAnswers : public QObject
{
public:
    ModalAnswers();

    // A message box gets this button when it has it, else its default (or first) button.
    QMessageBox::StandardButton button = QMessageBox::Yes;
    // A file dialog chooses this file when it is set, else it is cancelled.
    QString fileName;
    // Any other dialog is handed to this when it is set, else it is cancelled.
    std::function<void(QDialog *)> answerDialog;

    // What was answered, in order: a box's text, or the class name of any other dialog.
    QStringList seen;
    // The file name each file dialog proposed, in order.
    QStringList proposedFiles;

private:
    void answer();

    QTimer m_timer;
    QPointer<QDialog> m_answered;   // answered, and not finished yet
};
