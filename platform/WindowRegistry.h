#pragma once
// Window handles: integer ids handed out for child windows and looked up through QPointers,
// so a stale id finds nothing instead of a freed window. Id 0 means "no window".

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>

class WindowRegistry
{
public:
    static WindowRegistry &instance();

    int32_t add(QObject *window);          // new id, never reused
    void remove(int32_t id);
    QObject *find(int32_t id) const;       // nullptr for 0, unknown or destroyed windows
    int32_t idOf(const QObject *window) const;   // 0 when not registered
    std::map<int32_t, QPointer<QObject>> windows() const;   // live windows by id

private:
    std::map<int32_t, QPointer<QObject>> m_windows;
    int32_t m_next = 1;
};
