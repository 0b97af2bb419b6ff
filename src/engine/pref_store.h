#pragma once
// The key-value preference store: integers and texts by key, saved atomically to one
// file in the player's data folder. A save never leaves a half-written file behind.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class PrefStore {
public:
    PrefStore();
    ~PrefStore();  ///< flushes a pending save
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    /// Opens (or creates) the store in folder dir, file "prefs.json". A file that cannot be
    /// read, parsed or verified is kept aside, logged in one line, and the last good copy or
    /// the defaults are used. Returns false only when the folder cannot be created.
    bool Open(const std::filesystem::path& dir);
    /// Closes the store after flushing; values stay readable in memory.
    void Close();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes the values to disk atomically. Cheap on the calling thread: the bytes are
    /// handed to a writer thread; Flush() waits for every save asked so far.
    void Save();
    /// Blocks until every requested save is on disk.
    void Flush();
    /// Writes synchronously on this thread (used by Flush, tests and the crash test).
    bool SaveNow();

    const std::filesystem::path& FilePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The application's store, opened by the app at start.
PrefStore& Prefs();

}  // namespace engine
