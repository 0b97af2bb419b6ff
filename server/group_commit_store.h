#pragma once
// Group commit: saves that arrive together are written in one transaction, so that a hundred
// players saving at once cost the disk one sync instead of a hundred. A save's caller waits
// until the transaction holding it has committed, so an answer still means the save is on disk.
// Everything but single saves goes straight to the store beneath.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "forwarding_store.h"

namespace cloud {

struct GroupCommitOptions {
    /// Groups committing at once. SQLite writes one transaction at a time, so 1; PostgreSQL
    /// commits from several connections together.
    int writers = 1;
    /// The most saves in one transaction; more waiting go in the next.
    std::size_t largestGroup = 256;
};

class GroupCommitStore final : public ForwardingStore {
public:
    GroupCommitStore(std::unique_ptr<CloudStore> inner, GroupCommitOptions options = {});
    /// Commits what is queued, then stops the writers.
    ~GroupCommitStore() override;
    GroupCommitStore(const GroupCommitStore&) = delete;
    GroupCommitStore& operator=(const GroupCommitStore&) = delete;

    /// Queues the save for the next group and waits until that group has committed (or failed:
    /// then StoreError, and this save was not written).
    PutResult PutSave(const std::string& player, std::int64_t ifMatch, const std::string& save,
                      std::int64_t now) override;
    // A caller's own group (PutSaves) goes to the store beneath at once, as one transaction.

    /// Saves queued for a group that has not started yet.
    std::size_t Waiting() const;

private:
    struct Pending;
    using Group = std::vector<std::shared_ptr<Pending>>;

    void Write();
    void Commit(const Group& group);

    GroupCommitOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::shared_ptr<Pending>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> writers_;
};

}  // namespace cloud
