#pragma once
// Messages between the main window and its child windows (ChildMessage numbers).

#include "ChildMessage.h"

#include <QStringList>

enum ClientMessage : int {
    // sent: WParam = low 16 bits of the command's Value, LParam = QStringList * of the reply lines,
    // valid only during the call
    WM_STATION_REPLY = 0x464,
    WM_STATION_TIMEOUT = 0x466,      // posted to every child: the command in flight was given up
    WM_FOCUS_PAGE = 0x468,           // LParam = index of the new page
    WM_SEND_NEXT_COMMAND = 0x46A,
    WM_CONNECT_HOST = 0x46D,
    WM_SCRIPT_STEP = 0x46E,
};

// The reply lines a WM_STATION_REPLY carries; nullptr when it carries none.
inline const QStringList *ReplyLinesOf(const QEvent *event)
{
    return reinterpret_cast<const QStringList *>(static_cast<const ChildMessage *>(event)->lParam());
}
