#pragma once
// Single-instance guard: the first copy of a program holds a lock named after it until it ends;
// a second copy shows "Application >%s< is already running" and must end.

#include <QString>
#include <functional>

using GuardNotice = std::function<void(const QString &message)>;

void ShowGuardMessage(const QString &message);   // message box, and a line on stderr
// False when another copy holds the lock, or the lock file cannot be made (the notice says which):
// the notice has been given and the program ends.
bool NichtDoppelStarten(const QString &name, const GuardNotice &notice = ShowGuardMessage);
