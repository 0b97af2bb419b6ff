#pragma once
// CloudSave: the player's progress kept on the cloud save service as well as on the device, so
// that a new phone or a second device carries on. Off until the player switches it on in the
// settings. With it on, the store's values go up in the background after the store saves (at
// most one upload in 10 s, and at once when the game loses focus), the cloud's save is fetched
// at start, and when another device saved in between the player chooses which progress to keep.
// Offline it keeps trying with growing waits and loses nothing: the device's store stays the
// truth until an upload is answered. A save the cloud refuses is shown as refused, with the
// cloud's reason, and is not sent again until the progress changes. Its course is the machine of
// data/cloud_save_phase.h; this class runs the machine's actions.
//
// The service's address comes from "Config/cloud.json" ({"address": "http://host:port"}), parsed
// strictly. What the cloud knows of this device is kept in the store under keys that start with
// "cloud" (switch, player, token, version, what was synced last); those keys never go up.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

class CloudSave {
public:
    /// SYNCED: the cloud holds this device's progress. REFUSED: the cloud did not take it (the
    /// reason is in StatusText); it goes up again once the progress changes.
    enum class STATUS { UNAVAILABLE, OFF, SYNCING, SYNCED, OFFLINE, REFUSED, CHOICE };
    /// A save at a glance, for the player's choice.
    struct Summary {
        int level = 1;
        int stars = 0;
        int coins = 0;
    };
    /// What the player is asked.
    enum class CHOICE {
        NONE,
        CONFLICT,  ///< another device saved in between: keep this device's or take the cloud's
        LINK,      ///< a transfer code was claimed: replace this device's progress with the cloud's?
    };

    /// The store's key of this device's token for the cloud: a secret, shown nowhere.
    static constexpr std::string_view TOKEN_KEY = "cloudToken";
    static constexpr float UPLOAD_INTERVAL = 10;  ///< seconds between two uploads at most
    static constexpr float RETRY_FIRST = 2;       ///< seconds before the first retry offline
    static constexpr float RETRY_MAX = 300;       ///< the longest wait between retries

    /// Reads the address and the stored switch; fetches when the switch is on. addressOverride
    /// (from --cloud-address) replaces the file's address when not empty.
    static void Init(const std::string& addressOverride = {});
    /// Runs the answers that came in and what is due (main thread, every frame; real seconds).
    static void Update(float realDt);
    /// The game lost focus: what is not yet up goes up now.
    static void OnFocus(bool gained);

    static bool IsAvailable();
    /// The service's address ("http://host:port", no slash at the end); empty when unavailable.
    static const std::string& ServiceAddress();
    /// On, with an account, and no question waiting for the player: other requests may go out.
    static bool IsSettled();
    static bool IsOn();
    /// Switches the cloud save on (making the account when there is none) or off.
    static void SetOn(bool on);
    /// Asks the service for a transfer code; it shows in TransferCode() when it comes.
    static void RequestTransferCode();
    /// Links this device to the account of a code typed on it; the player is then asked
    /// whether the cloud's progress replaces this device's.
    static void ClaimCode(const std::string& typed);
    /// The player's answer to the pending choice: true keeps this device's progress (a link is
    /// then cancelled), false takes the cloud's.
    static void Choose(bool keepThisDevice);

    static STATUS Status();
    static CHOICE PendingChoice();
    static Summary LocalSummary();
    static Summary CloudSummary();
    /// The last transfer code and when it expires (local time, "26 Dec 21:05"); empty until asked.
    static const std::string& TransferCode();
    static const std::string& TransferExpires();
    /// One line for the settings: "Saved to the cloud", "Offline: trying again", an error…
    /// Valid until the cloud save's next change.
    static std::string_view StatusText();
    /// Raised (a counter that moves) when the cloud's progress replaced this device's: the
    /// screen on show reloads so that it shows the new progress.
    static std::uint64_t ReplacedCount();

    /// The automation state's "cloud" key.
    static nlohmann::json StateJson();
    /// Forgets everything in memory (tests).
    static void ResetMemory();
};
