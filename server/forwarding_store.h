/*
 * Adds no lock, cache or error handling of its own: calls from several threads reach the owned
 * store at the same time, and its results and StoreErrors come back unchanged. A derived store
 * overrides the calls it changes and reaches the owned store through Inner().
 */
#pragma once
// A store that passes every call to the store it owns: the base of stores that change one thing
// about another (GroupCommitStore groups the saves; tests count or hold calls, through
// server/tests/support/forwarding_store.h).
#include <memory>
#include <utility>

#include "cloud_store.h"

namespace cloud {

class ForwardingStore : public CloudStore {
public:
    // Takes ownership of inner, which must not be null: it is dereferenced without a check.
    explicit ForwardingStore(std::unique_ptr<CloudStore> inner) : inner_(std::move(inner)) {}

    void Migrate() override { inner_->Migrate(); }
    int SchemaVersion() override { return inner_->SchemaVersion(); }
    void CreatePlayer(const std::string& player, const std::string& tokenHash, std::int64_t now) override {
        inner_->CreatePlayer(player, tokenHash, now);
    }
    std::optional<std::string> PlayerOfToken(const std::string& tokenHash) override {
        return inner_->PlayerOfToken(tokenHash);
    }
    std::optional<StoredSave> GetSave(const std::string& player) override { return inner_->GetSave(player); }
    PutResult PutSave(const std::string& player, std::int64_t ifMatch, const std::string& save,
                      std::int64_t now) override {
        return inner_->PutSave(player, ifMatch, save, now);
    }
    // Independent of PutSave: neither goes through the other here, so a derived store that must
    // see every save has to override both.
    std::vector<PutResult> PutSaves(const std::vector<SaveWrite>& writes) override {
        return inner_->PutSaves(writes);
    }
    bool AddDailyResult(const std::string& day, const std::string& player, std::int64_t seconds, std::int64_t boosters,
                        std::int64_t now) override {
        return inner_->AddDailyResult(day, player, seconds, boosters, now);
    }
    DailyFigures GetDailyFigures(const std::string& day, const std::string& player) override {
        return inner_->GetDailyFigures(day, player);
    }
    bool CreateTransfer(const std::string& codeHash, const std::string& player, std::int64_t expires,
                        std::int64_t now) override {
        return inner_->CreateTransfer(codeHash, player, expires, now);
    }
    std::optional<std::string> ClaimTransfer(const std::string& codeHash, const std::string& newTokenHash,
                                             std::int64_t now) override {
        return inner_->ClaimTransfer(codeHash, newTokenHash, now);
    }

protected:
    // Calls made through this skip the derived store's own overrides; GroupCommitStore commits its
    // groups this way.
    CloudStore& Inner() { return *inner_; }

private:
    // Destroyed only after the derived destructor has run, so GroupCommitStore's writers can still
    // commit queued saves while that destructor joins them.
    std::unique_ptr<CloudStore> inner_;
};

}  // namespace cloud
