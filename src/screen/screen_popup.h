#pragma once
// A popup of the popup host of the screen being played, or null when the screen has none of that
// kind (a popup not built into it).
#include "ui/popup_host.h"

template <class T>
T* ScreenPopup() {
    PopupHost* host = PopupHost::Current();
    return host ? host->Get<T>() : nullptr;
}
