/*
 * Puts a guard between a popup and the rewarded video: the answer passes through a callback that
 * remembers which popup, and which opening of it, asked.
 */
#include "popups/economy_video.h"

#include <memory>

#include "engine/handle.h"
#include "engine/log.h"
#include "popups/reward_video.h"
#include "ui/notification_popup.h"
#include "ui/popup.h"

bool RequestRewardVideo(Popup& popup, std::function<void(bool success)> onAnswer) {
    if (!reward_video::IsAvailable()) {
        NotificationPopup::AddNotification(kNoVideoAvailable);
        return false;
    }
    if (!onAnswer) onAnswer = [](bool) {};
    engine::WeakRef<Popup> ref(&popup);
    // A popup closed and opened again during the video has another count, so the old answer cannot
    // pay the new opening.
    const int opening = popup.OpeningCount();
    // Shared, because copies of the callback must see the same flag.
    auto answered = std::make_shared<bool>(false);
    reward_video::Show([ref, opening, answered, onAnswer = std::move(onAnswer)](bool success) {
        if (*answered) {
            engine::log::Info("Ads", "a rewarded video answered twice; the second answer is ignored");
            return;
        }
        *answered = true;
        Popup* p = ref.Get();
        if (!p || !p->IsOnScreen() || p->OpeningCount() != opening) {
            engine::log::Info("Ads", "a rewarded video answered after its popup closed; nothing is paid");
            return;
        }
        onAnswer(success);
    });
    return true;
}
