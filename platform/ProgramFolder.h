#pragma once
// Where a program keeps its files: the folder of the executable, or $XDG_DATA_HOME/<program>/
// when that folder is not writable. Settings live in "INI/" under it.

#include <QString>

namespace ProgramFolder {
QString executableFolder();                 // the folder of the executable, with trailing '/'
QString executableName();                   // file name without extension, as spelled, e.g. "OXAwin"
QString dataFolder();                       // writable program folder, with trailing '/'
bool usesFallback();                        // dataFolder() is not the executable's folder
QString settingsFolder();                   // dataFolder() + "INI/", created when missing
// Tests point the program folder (both the executable's and the data folder) elsewhere, so a
// test never starts or reads the programs beside the test binary; an empty text restores them.
void setDataFolderForTests(const QString &folder);
// A file in a folder, matched without regard to case; returns the name as found, or folder+name.
QString findCaseInsensitive(const QString &folder, const QString &name);
}
