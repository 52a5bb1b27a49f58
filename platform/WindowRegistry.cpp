/*
 * A single process-wide map from integer ids to windows held through QPointer, so the entry of a
 * destroyed window yields null instead of a freed pointer. Ids count up from 1, and adding a
 * window that is already registered returns its existing id.
 */
#include "WindowRegistry.h"

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

int32_t WindowRegistry::add(QObject *window)
{
    if (const int32_t id = idOf(window))
        return id;
    const int32_t id = m_next++;
    m_windows.emplace(id, QPointer<QObject>(window));
    return id;
}

void WindowRegistry::remove(int32_t id)
{
    m_windows.erase(id);
}

QObject *WindowRegistry::find(int32_t id) const
{
    const auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : it->second.data();
}

int32_t WindowRegistry::idOf(const QObject *window) const
{
    if (!window)
        return 0;
    // Linear scan; a destroyed window's entry holds null and so never matches the non-null pointer
    // sought here.
    for (const auto &[id, ptr] : m_windows)
        if (ptr.data() == window)
            return id;
    return 0;
}

std::map<int32_t, QPointer<QObject>> WindowRegistry::windows() const
{
    std::map<int32_t, QPointer<QObject>> live;
    for (const auto &[id, ptr] : m_windows)
        if (ptr)
            live.emplace(id, ptr);
    return live;
}
