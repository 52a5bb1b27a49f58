#pragma once
// Messages between the main window and its child windows (ChildMessage numbers).

#include "ChildMessage.h"

enum ClientMessage : int {
    WM_SEND_NEXT_COMMAND = 0x46A,
    WM_CONNECT_HOST = 0x46D,
    WM_SCRIPT_STEP = 0x46E,
};
