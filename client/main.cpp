// OXAwin: the desktop client.

#include "MdiFrame.h"
#include "NichtDoppelStarten.h"
#include "ProgramFolder.h"
#include "TitleFit.h"
#include "WindowCatalog.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Returns 0 without any window when NichtDoppelStarten reports false.
    if (!NichtDoppelStarten(ProgramFolder::executableName()))
        return 0;
    FitDialogsToTheirTitles(app);
    // The arguments after the program name go to the main form.
    TMainForm mainForm(app.arguments().mid(1), WindowCatalog());
    ConnectTransferScripts(mainForm);
    mainForm.ApplyDialogTexts();
    mainForm.show();
    return app.exec();
}
