#include "ModalAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

ModalAnswers::ModalAnswers()
{
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::answer);
    m_timer.start(5);
}

void ModalAnswers::answer()
{
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog || dialog == m_answered || !dialog->isVisible())
        return;
    // Until it finishes, a dialog answered is not answered again; shown again, it is.
    m_answered = dialog;
    connect(dialog, &QDialog::finished, this, [this] { m_answered = nullptr; }, Qt::SingleShotConnection);
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        seen += box->text();
        QAbstractButton *chosen = box->button(button);
        if (!chosen)
            chosen = box->defaultButton();
        if (!chosen)
            chosen = box->buttons().value(0);
        if (chosen)
            chosen->click();
        else
            box->accept();
        return;
    }
    seen += QString::fromLatin1(dialog->metaObject()->className());
    auto *files = qobject_cast<QFileDialog *>(dialog);
    if (files)
        proposedFiles += files->findChild<QLineEdit *>("fileNameEdit")->text();
    if (files && !fileName.isEmpty()) {
        // selectFile drops a file the list may hold selected, but leaves a focused name field
        // alone: the name is typed there as well.
        files->selectFile(fileName);
        files->findChild<QLineEdit *>("fileNameEdit")->setText(fileName);
        dialog->done(QDialog::Accepted);   // accept() would ask before overwriting
    } else if (!files && answerDialog) {
        answerDialog(dialog);
    } else {
        dialog->reject();
    }
}
