/*
 * Works out where the program keeps its files: the executable's own folder when the process may
 * write to it, otherwise a folder named after the executable under XDG_DATA_HOME or
 * ~/.local/share. Settings go in an INI subfolder, which is created when asked for. A folder set
 * for tests replaces both the executable and data folders and turns off the writability check.
 * Every folder returned ends in '/' so file names can be appended directly.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {
// A function-local static, so it exists before any caller; empty means no override.
QString &testFolder()
{
    static QString folder;
    return folder;
}

QString withSlash(QString path)
{
    if (!path.endsWith('/'))
        path += '/';
    return path;
}
} // namespace

namespace ProgramFolder {

QString executableFolder()
{
    if (!testFolder().isEmpty())
        return testFolder();
    return withSlash(QCoreApplication::applicationDirPath());
}

QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

bool usesFallback()
{
    if (!testFolder().isEmpty())
        return false;
    // access() with W_OK tests the folder itself; any nonzero result, including a folder that
    // cannot be found, selects the fallback.
    return ::access(QFile::encodeName(executableFolder()).constData(), W_OK) != 0;
}

QString dataFolder()
{
    if (!testFolder().isEmpty())
        return testFolder();
    if (!usesFallback())
        return executableFolder();
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    // E.g. XDG_DATA_HOME "/x" and executable name "prog" give "/x/prog/"; mkpath runs on every
    // call.
    const QString folder = withSlash(base) + executableName() + '/';
    QDir().mkpath(folder);
    return folder;
}

QString settingsFolder()
{
    const QString folder = dataFolder() + QStringLiteral("INI/");
    QDir().mkpath(folder);
    return folder;
}

void setDataFolderForTests(const QString &folder)
{
    testFolder() = folder.isEmpty() ? QString() : withSlash(folder);
}

QString findCaseInsensitive(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    // Hidden entries take part; the first entry equal to name ignoring case wins, and with no
    // match the path is built from name as given.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

} // namespace ProgramFolder
