#pragma once
// The key-value preference store: integers and texts by key, saved atomically to one
// file in the player's data folder. A save never leaves a half-written file behind.
//
// File "prefs.json" (format in pref_file.h): every value carries its own checksum, so a damaged
// value costs that value only; the file carries one over all values. "prefs.json.bak" is the
// previous good file; bad files are renamed "<name>.corrupt-<unix seconds>". Main thread only;
// the disk work runs on a writer thread. docs/engine.md lists what happens on each kind of damage.
// In the browser (WebAssembly build) there is no writer thread: a save writes the same files
// into the page's memory at once, and the page copies the folder to the browser's storage
// (IndexedDB) after each save; docs/web.md tells what a reload after a crash finds.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class PrefStore {
public:
    PrefStore();
    ~PrefStore();  ///< flushes a pending save
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    /// Opens (or creates) the store in folder dir, file "prefs.json". A file that cannot be
    /// read at all (not a regular file, not JSON, no values) is kept aside, logged in one line,
    /// and the last good copy or the defaults are used; a damaged value is left out with one
    /// line and the others are kept. Never blocks on a FIFO. Returns false only when the folder
    /// cannot be created.
    bool Open(const std::filesystem::path& dir);
    /// Closes the store after flushing; values stay readable in memory.
    void Close();

    /// The integer under key; defaultValue when the key is absent or holds a text.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    /// Stores an integer under key (replacing a text there); in memory until Save.
    void SetInt(std::string_view key, int value);
    /// The text under key; defaultValue when the key is absent or holds an integer.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    /// Stores a text under key (replacing an integer there); bytes that are not UTF-8 become U+FFFD.
    void SetString(std::string_view key, std::string_view value);
    /// Every stored value in key order (for the automation state).
    std::vector<std::pair<std::string, std::variant<int, std::string>>> Values() const;
    /// True when key holds an integer or a text.
    bool HasKey(std::string_view key) const;
    /// Removes key; in memory until Save.
    void DeleteKey(std::string_view key);
    /// Removes every key; in memory until Save.
    void DeleteAll();

    /// A change of several values made as one, all or nothing. While a Transaction lives, Save()
    /// only marks the store changed; when the outermost one ends without an exception every value
    /// set since it began reaches the disk in one atomic save (the same checksummed, synced
    /// replace of the file as Save). A scope left by an exception, or one told Rollback(), puts
    /// the values in memory back to what they were when it began, and nothing of it is written.
    /// A kill before the save leaves the file as it was before the transaction; after it, all of
    /// the change. Transactions nest: an inner one joins the outer one (its commit is the outer
    /// one's), and its rollback undoes only what was set inside it. Main thread only.
    ///
    ///     PrefStore::Transaction t(store);
    ///     store.SetInt("coin", coin - price);
    ///     store.SetInt("booster", boosters + 1);
    ///     store.Save();   // written when t ends; an exception before then changes nothing
    class Transaction {
    public:
        explicit Transaction(PrefStore& store);
        /// Commits, unless an exception is leaving the scope (then it rolls back).
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        /// The values go back to what they were when this scope began, saves asked since
        /// included; what is set afterwards in the scope is kept as usual.
        void Rollback();

    private:
        PrefStore& store_;
        size_t depth_;           // this scope's place among the open ones
        int exceptionsAtStart_;  // std::uncaught_exceptions() when the scope began
    };
    /// True while a Transaction is open.
    bool InTransaction() const;
    /// Called after a rollback has put the values back, so that copies of them held elsewhere
    /// (the game's in-memory balance) can be read again. One listener; empty switches it off.
    void SetRollbackListener(std::function<void()> listener);

    /// Writes the values to disk atomically. Cheap on the calling thread (about a microsecond):
    /// the bytes are handed to a writer thread, and only the newest pending snapshot is written;
    /// Flush() waits for every save asked so far. Write failures are logged on a later call.
    void Save();
    /// Blocks until every requested save is on disk.
    void Flush();
    /// What SaveNow did. It converts to true only when the values are on disk.
    class SaveResult {
    public:
        enum Outcome {
            Written,   ///< the values are on disk
            Failed,    ///< the write failed (logged); the values stay in memory, the next save retries
            Deferred,  ///< a transaction is open: the values are written when it commits
            NotOpen,   ///< the store has no folder (Open failed or was never called); nothing written
        };
        SaveResult(Outcome outcome) : outcome_(outcome) {}  // NOLINT: implicit, as the outcome it is
        Outcome Get() const { return outcome_; }
        explicit operator bool() const { return outcome_ == Written; }
        bool operator==(const SaveResult&) const = default;

    private:
        Outcome outcome_;
    };
    /// Writes synchronously on this thread (milliseconds: two fsyncs). Inside a transaction a
    /// write now would put half of the change on disk: it is deferred to the commit instead.
    SaveResult SaveNow();

    /// Saves handed to the disk since the process started (each Save outside a transaction,
    /// each outermost transaction that changed something, each SaveNow).
    int WriteCount() const;
    /// Test-only: the process ends at once (std::_Exit(kDiedExitStatus), nothing flushed, no
    /// destructors) right after its write number n has reached the disk; 0 switches it off.
    /// The game sets it from the environment variable TILETRIO_DIE_AFTER_WRITES.
    void DieAfterWrite(int n);
    static constexpr int kDiedExitStatus = 86;

    /// The full path of "prefs.json"; empty before the first successful Open.
    const std::filesystem::path& FilePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The application's store, opened by the app at start.
PrefStore& Prefs();

}  // namespace engine
