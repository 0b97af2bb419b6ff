/*
 * Walks from a node up through its parents, itself included, and returns the nearest PopupHost's
 * owner.
 */
#include "popups/popup_owner.h"

#include "ui/popup.h"
#include "ui/popup_host.h"

PopupOwner* OwnerOf(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->Parent())
        if (const PopupHost* host = n->GetComponent<PopupHost>()) return host->Owner();
    return nullptr;
}

PopupOwner* OwnerOf(const Popup& popup) { return OwnerOf(popup.GetNode()); }
