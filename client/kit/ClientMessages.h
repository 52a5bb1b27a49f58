#pragma once
// Messages between the main window and its child windows (ChildMessage numbers).

#include "ChildMessage.h"

enum ClientMessage : int {
    WM_SCRIPT_STEP = 0x46E,
};
