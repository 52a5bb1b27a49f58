#pragma once
// What a child window may ask of the main window. The main window hands itself to each child it
// creates; no child touches the socket or the settings file directly.

#include <QString>
#include <cstdint>

class IniFile;

class ChildHost
{
public:
    virtual ~ChildHost() = default;

    // A command whose reply goes to the window with this key (flag: the reply form).
    virtual void QueueChildCommand(int32_t key, const QString &text, uint8_t flag) = 0;
    // A command whose reply nobody reads.
    virtual void QueueOneWayCommand(const QString &text) = 0;
    virtual void QueuePeriodicCommand(int32_t key, const QString &text, int32_t periodMs) = 0;
    virtual void CancelPeriodicCommand(int32_t key) = 0;
    virtual void RequestHelpText(const QString &topic) = 0;
    virtual void LogChildEvent(const QString &window, const QString &event) = 0;
    virtual QString IniReadString(const QString &section, const QString &key, const QString &def) const = 0;
    virtual void IniWriteString(const QString &section, const QString &key, const QString &value) = 0;
    virtual void IniEraseSection(const QString &section) = 0;
    // The settings file, for the window sections; nullptr once the main window has closed.
    virtual IniFile *Settings() const = 0;
    virtual void AbortTransfer() = 0;

    // For the transfer scripts.
    virtual bool IsConnected() const { return false; }
    // Connects to the host entry of that name; once connected, the script the main window
    // started at start-up gets its next step. False when there is no usable entry of that name.
    virtual bool ConnectScriptHost(const QString &) { return false; }
    // Closes the main window, and so the program, after the caller's event.
    virtual void CloseProgram() {}
};
