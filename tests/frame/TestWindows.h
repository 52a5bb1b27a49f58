#pragma once
// A child window of any kind that talks to its host only, and catalogs made of it.

#include "ChildHost.h"
#include "Desktop.h"
#include "IniFile.h"
#include "MdiFrame.h"
#include "WindowCatalog.h"
#include "WindowRegistry.h"

#include "AllgForm.h"
#include "KanalForm.h"
#include "PanelForm.h"
#include "PassForm.h"
#include "RelaisForm.h"
#include "Terminal.h"
#include "VirtuForm.h"
#include "ZaehlForm.h"
#include "ZeitForm.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <set>

class TestWindow : public QMdiSubWindow, public DesktopWindow
{
public:
    TestWindow(ChildHost &host, WindowKind kind) : Host(host), m_kind(kind)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWidget(new QWidget);
    }
    // Asks its host once more as it goes, and notes whether the main window's area (and so the
    // main window) was still whole then.
    ~TestWindow() override
    {
        if (goneInArea)
            *goneInArea = mdiArea() != nullptr;
        Host.CancelPeriodicCommand(Handle());
    }

    int32_t Handle() const { return WindowRegistry::instance().idOf(this); }
    WindowKind Kind() const override { return m_kind; }
    void SaveState(int number) const override
    {
        if (IniFile *settings = Host.Settings())
            SaveWindowSection(*settings, m_kind, number, this, Station);
        Host.IniWriteString(SectionName(m_kind, number), "NOTE", Note);
    }
    void RestoreState(int number) override
    {
        if (const IniFile *settings = Host.Settings())
            Station = RestoreWindowSection(*settings, m_kind, number, this);
        Note = Host.IniReadString(SectionName(m_kind, number), "NOTE", "<none>");
    }

    ChildHost &Host;
    uint8_t Station = 0;
    QString Note;
    bool *goneInArea = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        Host.CancelPeriodicCommand(Handle());
        event->accept();
    }

private:
    WindowKind m_kind;
};

// The program's catalog with test windows as the factories of the given kinds, and none for the
// others; a first step of its own lets the window stay.
inline std::vector<WindowKindEntry> TestCatalog(const std::set<int> &kinds)
{
    std::vector<WindowKindEntry> catalog = WindowCatalog();
    for (WindowKindEntry &entry : catalog) {
        entry.create = nullptr;
        if (kinds.contains(entry.kind))
            entry.create = [kind = entry.kind](ChildHost &host) { return new TestWindow(host, kind); };
        if (entry.first == FirstCommand::OwnStep)
            entry.firstStep = [](QMdiSubWindow *) { return true; };
    }
    return catalog;
}

inline std::set<int> AllKindsOf(const std::vector<WindowKindEntry> &catalog)
{
    std::set<int> kinds;
    for (const WindowKindEntry &entry : catalog)
        kinds.insert(entry.kind);
    return kinds;
}
