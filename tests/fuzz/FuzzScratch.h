#pragma once
// The folder for the files a target writes and reads back: on the RAM disk where there is one,
// made on first use and kept for the whole run.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline QString ScratchPath(const QString &name)
{
    static QTemporaryDir dir((QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm") : QDir::tempPath())
                             + QStringLiteral("/oxa-fuzz-XXXXXX"));
    return dir.filePath(name);
}
