#pragma once
// A real store that tests wrap to watch or hold its calls: every call goes on to the store
// inside; a test overrides the ones it cares about.
#include <memory>

#include "server/cloud_store.h"

namespace cloud_test {

class ForwardingStore : public cloud::CloudStore {
public:
    explicit ForwardingStore(std::unique_ptr<cloud::CloudStore> inner) : inner_(std::move(inner)) {}
    void Migrate() override { inner_->Migrate(); }
    int SchemaVersion() override { return inner_->SchemaVersion(); }
    void CreatePlayer(const std::string& player, const std::string& tokenHash, std::int64_t now) override {
        inner_->CreatePlayer(player, tokenHash, now);
    }
    std::optional<std::string> PlayerOfToken(const std::string& tokenHash) override {
        return inner_->PlayerOfToken(tokenHash);
    }
    std::optional<cloud::StoredSave> GetSave(const std::string& player) override { return inner_->GetSave(player); }
    cloud::PutResult PutSave(const std::string& player, std::int64_t ifMatch, const std::string& save,
                             std::int64_t now) override {
        return inner_->PutSave(player, ifMatch, save, now);
    }
    void CreateTransfer(const std::string& codeHash, const std::string& player, std::int64_t expires) override {
        inner_->CreateTransfer(codeHash, player, expires);
    }
    std::optional<std::string> ClaimTransfer(const std::string& codeHash, const std::string& newTokenHash,
                                             std::int64_t now) override {
        return inner_->ClaimTransfer(codeHash, newTokenHash, now);
    }

private:
    std::unique_ptr<cloud::CloudStore> inner_;
};

}  // namespace cloud_test
