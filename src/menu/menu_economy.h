#pragma once
// The menu's side of the economy's parts: the coin counter, the coin shop and the star chest
// popup, which the economy's code provides. Kept in one place so the menu binds them the same
// way whatever they grow into.
#include <functional>

namespace engine {
class Node;
class TextLabel;
}  // namespace engine
class PopupHost;

namespace menu_economy {

/// Adds the coin shop and the chest popup to the menu's host.
void AddPopups(PopupHost& host);
/// Makes the coin counter at coinGroup show the balance (txtCoin) and follow its changes.
void BindCoinGroup(engine::Node* coinGroup, engine::TextLabel* txtCoin);
/// Opens the coin shop; false when it could not open.
bool OpenShop(PopupHost& host);
/// Opens the star chest; onClosed(collected) runs when it has closed. False when it could not
/// open (onClosed is then never called).
bool OpenChest(PopupHost& host, bool isFullStar, std::function<void(bool collected)> onClosed);

}  // namespace menu_economy
