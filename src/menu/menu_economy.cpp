#include "menu/menu_economy.h"

#include <string>

#include "data/config.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/text_label.h"
#include "ui/popup_host.h"

namespace menu_economy {
namespace {
constexpr std::string_view kTag = "MenuManager";

// Until the economy's counter is in, the balance is drawn here and follows the coin event.
class PlainCoinCounter : public engine::ComponentBase<PlainCoinCounter> {
public:
    engine::WeakRef<engine::TextLabel> txtCoin;
    void Start() override {
        listener_ = Config::OnChangeCoin.Connect(AsTarget(), [this](int) { Show(); });
        Show();
    }
    void OnDestroy() override { Config::OnChangeCoin.Disconnect(listener_); }
    bool WantsUpdate() const override { return false; }
    void Show() {
        if (engine::TextLabel* t = txtCoin.Get()) t->SetText(std::to_string(Config::currCoin));
    }

private:
    engine::ConnectionId listener_ = 0;
};
}  // namespace

void AddPopups(PopupHost& host) { (void)host; }

void BindCoinGroup(engine::Node* coinGroup, engine::TextLabel* txtCoin) {
    auto* counter = coinGroup->AddComponent<PlainCoinCounter>();
    counter->txtCoin = txtCoin;
}

bool OpenShop(PopupHost& host) {
    (void)host;
    engine::log::Info(kTag, "the coin shop is not in this build yet");
    return false;
}

bool OpenChest(PopupHost& host, bool isFullStar, std::function<void(bool)> onClosed) {
    (void)host;
    (void)isFullStar;
    (void)onClosed;
    engine::log::Info(kTag, "the star chest popup is not in this build yet");
    return false;
}

}  // namespace menu_economy
