#include "group_commit_store.h"

#include <exception>
#include <future>

namespace cloud {

// A queued save and the promise its caller waits on. Shared between the caller and the writer,
// so neither outlives the other's last use of it.
struct GroupCommitStore::Pending {
    SaveWrite write;
    std::promise<PutResult> done;
};

GroupCommitStore::GroupCommitStore(std::unique_ptr<CloudStore> inner, GroupCommitOptions options)
    : ForwardingStore(std::move(inner)), options_(options) {
    if (options_.writers < 1) options_.writers = 1;
    if (options_.largestGroup < 1) options_.largestGroup = 1;
    for (int i = 0; i < options_.writers; ++i) writers_.emplace_back([this] { Write(); });
}

GroupCommitStore::~GroupCommitStore() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : writers_) t.join();
}

PutResult GroupCommitStore::PutSave(const std::string& player, std::int64_t ifMatch, const std::string& save,
                                    std::int64_t now) {
    auto pending = std::make_shared<Pending>();
    pending->write = SaveWrite{player, ifMatch, save, now};
    std::future<PutResult> result = pending->done.get_future();
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(pending));
    }
    ready_.notify_one();
    return result.get();
}

std::size_t GroupCommitStore::Waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

// Each writer takes whatever has queued while the last group was committing: under load the
// groups grow by themselves, and a lone save waits for nobody.
void GroupCommitStore::Write() {
    for (;;) {
        Group group;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing is left to write
            while (!queue_.empty() && group.size() < options_.largestGroup) {
                group.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        Commit(group);
    }
}

void GroupCommitStore::Commit(const Group& group) {
    std::vector<SaveWrite> writes;
    writes.reserve(group.size());
    for (const auto& p : group) writes.push_back(p->write);
    std::vector<PutResult> results;
    try {
        results = Inner().PutSaves(writes);
        if (results.size() != writes.size()) throw StoreError("a group's answers do not match its saves");
    } catch (const StoreBusy&) {
        // No connection came free: going again one by one would wait as long once per save.
        for (const auto& p : group) p->done.set_exception(std::current_exception());
        return;
    } catch (...) {
        if (group.size() == 1) {
            group.front()->done.set_exception(std::current_exception());
            return;
        }
        // Nothing of the group was written. One save the database will not take must not fail
        // the others: each goes again in a transaction of its own, and fails alone if it must.
        for (const auto& p : group) Commit(Group{p});
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i) group[i]->done.set_value(std::move(results[i]));
}

}  // namespace cloud
