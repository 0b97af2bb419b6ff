#include "engine/pref_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <variant>

#include "engine/file_read.h"
#include "engine/file_write.h"
#include "engine/log.h"
#include "engine/pref_file.h"

#ifdef __EMSCRIPTEN__
#include "engine/web/web_platform.h"
#endif

namespace engine {
namespace {

#ifdef __EMSCRIPTEN__
// The browser build has no threads: a save is written on the calling thread (into memory, a few
// microseconds), and the page then copies the folder to the browser's storage on its own time.
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif

namespace fs = std::filesystem;
using pref_file::ParseReport;
using pref_file::Put;
using pref_file::ValueMap;

constexpr const char* kFileName = "prefs.json";
constexpr const char* kBakName = "prefs.json.bak";
// Temporary files get a unique suffix, so nothing left at a fixed name can block a save.
constexpr const char* kTmpPrefix = "prefs.json.tmp";
constexpr const char* kBakTmpPrefix = "prefs.json.bak.tmp";
// A preference file is a few kilobytes; anything this large is not ours.
constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;

std::string ErrnoText(int err) { return std::strerror(err); }

// Creates a new, empty file "<prefix>-XXXXXX" in dir; returns its descriptor (or -1) and path.
int CreateTemp(const fs::path& dir, const char* prefix, fs::path& path) {
    std::string name = (dir / prefix).string() + "-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) {
        ::fchmod(fd, 0644);
        path = name;
    }
    return fd;
}

// Replaces the backup with the current main file (the last good copy) in one rename, through a
// hard link that shares the old file's bytes, or a copy of them where links are not supported.
// False with a note when the backup cannot be refreshed (its path is a folder, ...): the save
// goes on without it.
bool RefreshBackup(const fs::path& dir, std::string& note) {
    const fs::path main = dir / kFileName;
    fs::path bakTmp;
    const int fd = CreateTemp(dir, kBakTmpPrefix, bakTmp);
    if (fd < 0) {
        note = fmt::format("cannot create a temporary backup: {}", ErrnoText(errno));
        return false;
    }
    ::close(fd);
    ::unlink(bakTmp.c_str());  // the unique name is reserved; link needs it free
    if (::link(main.c_str(), bakTmp.c_str()) != 0) {
        const int linkError = errno;
        if (linkError == ENOENT) return true;  // no main file yet: keep whatever backup there is
        // A file system without hard links (the browser's memory file system, FAT) refuses the
        // link before it looks for the file: the backup is then a copy of the file's bytes.
        std::string bytes;
        const FileReadResult read = ReadRegularFile(main, kMaxFileBytes, bytes);
        if (read.status == FileReadStatus::Missing) return true;
        std::string error;
        if (!read.Ok() || !WriteFileAtomically((dir / kBakName).string(), bytes, error)) {
            note = fmt::format("cannot keep a backup ({}; {})", ErrnoText(linkError), read.Ok() ? error : read.error);
            return false;
        }
        return true;
    }
    if (::rename(bakTmp.c_str(), (dir / kBakName).c_str()) != 0) {
        note = fmt::format("cannot replace {}: {}", kBakName, ErrnoText(errno));
        ::unlink(bakTmp.c_str());
        return false;
    }
    return true;
}

// One atomic save: temp file, sync, backup of the old file, rename over it, sync the folder.
// A process killed at any point leaves prefs.json either old or new, never partial. A backup
// that cannot be kept is noted and the file is written all the same.
bool WriteAtomically(const fs::path& dir, std::string_view bytes, std::string& error, std::string& note) {
    return WriteFileAtomically((dir / kFileName).string(), bytes, error, [&] { RefreshBackup(dir, note); });
}

// Moves a bad file aside under a name that is not taken; returns the new file name or "".
std::string KeepAside(const fs::path& path) {
    const std::string base = path.filename().string() + ".corrupt-" + std::to_string(std::time(nullptr));
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(path.parent_path() / name, ec) && n < 1000; ++n)
        name = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), (path.parent_path() / name).c_str()) != 0) {
        // Cannot keep it; at least do not load it again (a folder in its place stays).
        ::unlink(path.c_str());
        return {};
    }
    return name;
}

// Removes the temporary files a killed save may have left (regular files only).
void RemoveLeftoverTemps(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kTmpPrefix, 0) != 0 && name.rfind(kBakTmpPrefix, 0) != 0) continue;
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) fs::remove(it->path(), typeEc);
    }
}

}  // namespace

struct PrefStore::Impl {
    // Main-thread state.
    fs::path dir;
    fs::path filePath;
    ValueMap values;
    bool open = false;
    bool restoredFromBackup = false;  // Load took the values from prefs.json.bak
    bool repaired = false;            // Load left damaged values out of prefs.json
    std::string scratch;   // serialized values of the next snapshot; capacity is reused
    std::string fixText;   // UTF-8 repair buffer
    std::string lastLoggedError;
    std::set<std::string> loggedNotes;  // writer notes already logged this session
    // One entry per open transaction, outermost first: the values and the changed mark as they
    // were when it began, for its rollback.
    struct OpenScope {
        ValueMap values;
        bool changed = false;
    };
    std::vector<OpenScope> scopes;
    bool changedInTransaction = false;  // a Save was asked inside the open transaction
    std::function<void()> rollbackListener;
    int writeCount = 0;                 // saves handed to the disk
    int dieAfterWrite = 0;              // test hook: end the process after this write

    // Shared with the writer thread, under mutex.
    std::mutex mutex;
    std::condition_variable wake;       // writer: a snapshot is pending or stop
    std::condition_variable done;       // Flush: a snapshot reached the disk
    std::string pending;                // latest snapshot not yet taken by the writer
    uint64_t pendingSeq = 0;            // 0 = nothing pending
    uint64_t nextSeq = 1;
    uint64_t finishedSeq = 0;           // every snapshot up to this one is settled
    bool stop = false;
    std::string writerError;            // last failure of the writer, reported on the main thread
    bool writerSucceeded = false;       // the writer's latest write succeeded (since the last report)
    std::string writerNote;             // a save went through with a caveat (no backup kept)
    std::thread writer;

    // Disk access, shared by the writer thread and SaveNow.
    std::mutex ioMutex;
    uint64_t diskSeq = 0;               // newest snapshot on disk (under ioMutex)

    // Writer-thread state.
    std::string writing;
    std::string fileBytes;

    ~Impl() { StopWriter(); }

    void StartWriter() {
        if (!kWriterThread || writer.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stop = false;
        }
        writer = std::thread([this] { WriterLoop(); });
    }

    void StopWriter() {
        if (!writer.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        writer.join();
    }

    void WriterLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || pendingSeq != 0; });
            if (pendingSeq == 0) return;  // stop, and nothing left to write
            const uint64_t seq = pendingSeq;
            writing.swap(pending);
            pendingSeq = 0;
            lock.unlock();
            std::string error, note;
            const bool ok = WriteSnapshot(seq, writing, fileBytes, error, note);
            lock.lock();
            // A failure stays to be reported even when a later write succeeds.
            if (!ok) writerError = error;
            if (!note.empty()) writerNote = note;
            writerSucceeded = ok;
            finishedSeq = std::max(finishedSeq, seq);
            done.notify_all();
        }
    }

    // Writes one snapshot unless a newer one is already on disk.
    bool WriteSnapshot(uint64_t seq, std::string_view valuesText, std::string& buffer, std::string& error,
                       std::string& note) {
        std::lock_guard io(ioMutex);
        if (seq <= diskSeq) return true;
        pref_file::BuildFile(valuesText, buffer);
        if (!WriteAtomically(dir, buffer, error, note)) return false;
        diskSeq = seq;
#ifdef __EMSCRIPTEN__
        // The files are in the page's memory until copied to the browser's storage.
        web::PersistFiles();
#endif
        return true;
    }

    void ReportWriterError() {
        std::string error, note;
        bool succeeded;
        {
            std::lock_guard lock(mutex);
            error.swap(writerError);
            note.swap(writerNote);
            succeeded = std::exchange(writerSucceeded, false);
        }
        ReportNote(note);
        ReportError(error);
        if (succeeded) ReportSuccess();
    }

    // A save that went through without its backup is said once per kind of trouble.
    void ReportNote(const std::string& note) {
        if (note.empty() || !loggedNotes.insert(note).second) return;
        log::Err("Prefs", "saving {}: {}; the file is saved without a fresh backup", filePath.string(), note);
    }

    void ReportSuccess() {
        if (lastLoggedError.empty()) return;
        lastLoggedError.clear();
        log::Info("Prefs", "saving {} works again", filePath.string());
    }

    // One line per failure until a save succeeds, so a full disk does not flood the log on
    // every setter.
    void ReportError(const std::string& error) {
        if (error.empty() || error == lastLoggedError) return;
        lastLoggedError = error;
        log::Err("Prefs", "saving {} failed ({}); the values stay in memory and the next save retries",
            filePath.string(), error);
    }

    // A new key as it will be stored: JSON keys must be UTF-8 as well.
    std::string ValidKey(std::string_view key) {
        if (pref_file::IsValidUtf8(key)) return std::string(key);
        pref_file::MakeValidUtf8(key, fixText);
        log::Err("Prefs", "key is not valid UTF-8; stored as \"{}\"", fixText);
        return fixText;
    }

    std::string_view Printable(std::string_view key) {
        if (pref_file::IsValidUtf8(key)) return key;
        pref_file::MakeValidUtf8(key, fixText);
        return fixText;
    }

    // Reads one store file into values; true when it was a preference file at all.
    bool ReadStoreFile(const fs::path& path, ParseReport& report) {
        std::string bytes;
        const FileReadResult read = ReadRegularFile(path, kMaxFileBytes, bytes);
        if (!read.Ok()) {
            values.clear();
            report = ParseReport{};
            report.problem = read.error;
            return false;
        }
        report = pref_file::ParseFile(bytes, values);
        return report.readable;
    }

    // A readable file with damaged values: the good values stay, each bad one is said in its
    // own line and left at the game's default, and the file is kept aside for a later look.
    // Returns true when the main file should be written anew.
    bool ReportDamage(const fs::path& path, const ParseReport& report, bool keepAside) {
        if (report.Clean()) return false;
        std::string aside;
        if (keepAside) aside = KeepAside(path);
        const std::string kept = aside.empty() ? "" : fmt::format(" (the file is kept as {})", aside);
        for (const pref_file::BadValue& bad : report.badValues)
            log::Err("Prefs", "{}: stored {} {}; it takes its default, the other values are kept{}", path.string(),
                     bad.key, bad.problem, kept);
        if (report.checksumMismatch)
            log::Err("Prefs", "{}: the file checksum does not match though every value verifies (a value may be "
                     "missing); its {} values are kept{}", path.string(), values.size(), kept);
        return keepAside;
    }

    void Load() {
        values.clear();
        restoredFromBackup = false;
        repaired = false;
        RemoveLeftoverTemps(dir);

        const fs::path bakPath = dir / kBakName;
        ParseReport report;
        std::string problem;  // what went wrong with prefs.json, for the one log line
        std::error_code ec;
        const auto present = [&](const fs::path& p) {
            return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
        };
        if (present(filePath)) {
            if (ReadStoreFile(filePath, report)) {
                log::Info("Prefs", "loaded {} values from {}", values.size(), filePath.string());
                repaired = ReportDamage(filePath, report, true);
                return;
            }
            const std::string aside = KeepAside(filePath);
            problem = fmt::format("{} is unreadable ({}), {}", filePath.string(), report.problem,
                                  aside.empty() ? "removed it" : "kept it as " + aside);
        }
        if (present(bakPath)) {
            if (ReadStoreFile(bakPath, report)) {
                if (problem.empty())
                    log::Info("Prefs", "restored {} values from {} ({} was missing)", values.size(),
                              bakPath.string(), filePath.string());
                else
                    log::Err("Prefs", "{}; restored {} values from the last good copy {}", problem,
                             values.size(), bakPath.string());
                // The backup stays as it is until the restored file has replaced it.
                ReportDamage(bakPath, report, false);
                restoredFromBackup = true;
                return;
            }
            const std::string aside = KeepAside(bakPath);
            problem += fmt::format("{}{} is unreadable{} ({}), {}", problem.empty() ? "" : "; ", bakPath.string(),
                                   problem.empty() ? "" : " too", report.problem,
                                   aside.empty() ? "removed it" : "kept it as " + aside);
        }
        if (!problem.empty()) log::Err("Prefs", "{}; starting from defaults", problem);
    }

    // Hands the current values to the writer thread; an older snapshot not yet taken is replaced.
    void QueueSnapshot() {
        pref_file::SerializeValues(values, scratch);
        if (!kWriterThread) {
            WriteInline();
        } else {
            {
                std::lock_guard lock(mutex);
                pending.swap(scratch);
                pendingSeq = nextSeq++;
            }
            wake.notify_one();
        }
        CountWrite();
    }

    // The test hook ends the process dead once the counted write is on disk: no flush of
    // anything else, no destructors, as a phone killing the game in the background.
    void CountWrite() {
        ++writeCount;
        if (dieAfterWrite <= 0 || writeCount != dieAfterWrite) return;
        WaitForWriter();
        std::_Exit(PrefStore::kDiedExitStatus);
    }

    // Without a writer thread: the snapshot is written here, its outcome reported as the
    // writer's would be.
    void WriteInline() {
        uint64_t seq;
        {
            std::lock_guard lock(mutex);
            seq = nextSeq++;
        }
        std::string error, note;
        const bool ok = WriteSnapshot(seq, scratch, fileBytes, error, note);
        std::lock_guard lock(mutex);
        if (!ok) writerError = error;
        if (!note.empty()) writerNote = note;
        writerSucceeded = ok;
        finishedSeq = std::max(finishedSeq, seq);
    }

    void WaitForWriter() {
        std::unique_lock lock(mutex);
        const uint64_t target = nextSeq - 1;
        done.wait(lock, [&] { return finishedSeq >= target || !writer.joinable(); });
    }
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}

PrefStore::~PrefStore() { Close(); }

bool PrefStore::Open(const std::filesystem::path& dir) {
    Close();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        log::Err("Prefs", "cannot create the data folder {}: {}; values will not be saved", dir.string(),
                 ec ? ec.message() : "not a folder");
        impl_->values.clear();
        return false;
    }
    impl_->dir = dir;
    impl_->filePath = dir / kFileName;
    impl_->lastLoggedError.clear();
    impl_->Load();
    impl_->open = true;
    impl_->StartWriter();
    // Make the restored or repaired copy the main file again, so the next launch loads it directly.
    if (impl_->restoredFromBackup || impl_->repaired) Save();
    return true;
}

void PrefStore::Close() {
    if (!impl_->open) return;
    Flush();
    impl_->StopWriter();
    impl_->open = false;
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second.value);
    return v ? *v : defaultValue;
}

void PrefStore::SetInt(std::string_view key, int value) {
    if (HasKey(key)) Put(impl_->values, key, value);
    else Put(impl_->values, impl_->ValidKey(key), value);
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second.value);
    return v ? *v : std::string(defaultValue);
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    std::string_view text = value;
    std::string repaired;
    if (!pref_file::IsValidUtf8(value)) {
        pref_file::MakeValidUtf8(value, repaired);
        text = repaired;
        log::Err("Prefs", "text for \"{}\" is not valid UTF-8; bad bytes replaced", impl_->Printable(key));
    }
    if (HasKey(key)) Put(impl_->values, key, text);
    else Put(impl_->values, impl_->ValidKey(key), text);
}

std::vector<std::pair<std::string, std::variant<int, std::string>>> PrefStore::Values() const {
    std::vector<std::pair<std::string, std::variant<int, std::string>>> out;
    out.reserve(impl_->values.size());
    for (const auto& [key, entry] : impl_->values) out.emplace_back(key, entry.value);
    return out;
}

bool PrefStore::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

void PrefStore::DeleteKey(std::string_view key) {
    const auto it = impl_->values.find(key);
    if (it != impl_->values.end()) impl_->values.erase(it);
}

void PrefStore::DeleteAll() { impl_->values.clear(); }

PrefStore::Transaction::Transaction(PrefStore& store)
    : store_(store), depth_(store.impl_->scopes.size()), exceptionsAtStart_(std::uncaught_exceptions()) {
    Impl& m = *store_.impl_;
    m.scopes.push_back({m.values, m.changedInTransaction});
}

PrefStore::Transaction::~Transaction() {
    Impl& m = *store_.impl_;
    if (std::uncaught_exceptions() > exceptionsAtStart_) Rollback();
    m.scopes.resize(depth_);
    if (!m.scopes.empty()) return;
    if (std::exchange(m.changedInTransaction, false)) store_.Save();
}

void PrefStore::Transaction::Rollback() {
    Impl& m = *store_.impl_;
    const Impl::OpenScope& before = m.scopes[depth_];
    m.values = before.values;
    m.changedInTransaction = before.changed;
    if (m.rollbackListener) m.rollbackListener();
}

bool PrefStore::InTransaction() const { return !impl_->scopes.empty(); }

void PrefStore::SetRollbackListener(std::function<void()> listener) { impl_->rollbackListener = std::move(listener); }

int PrefStore::WriteCount() const { return impl_->writeCount; }

void PrefStore::DieAfterWrite(int n) { impl_->dieAfterWrite = n; }

void PrefStore::Save() {
    if (!impl_->open) return;
    if (InTransaction()) {
        impl_->changedInTransaction = true;
        return;
    }
    impl_->ReportWriterError();
    impl_->QueueSnapshot();
}

void PrefStore::Flush() {
    if (!impl_->open) return;
    impl_->WaitForWriter();
    impl_->ReportWriterError();
#ifdef __EMSCRIPTEN__
    // The files are written already; what a flush can still do is send them to the storage.
    web::PersistFiles();
#endif
}

PrefStore::SaveResult PrefStore::SaveNow() {
    if (!impl_->open) return SaveResult::NotOpen;
    Impl& m = *impl_;
    // Inside a transaction a synchronous write would put half of the change on disk: it waits
    // for the transaction's end like any other save.
    if (InTransaction()) {
        m.changedInTransaction = true;
        return SaveResult::Deferred;
    }
    std::string valuesText, fileBytes, error, note;
    pref_file::SerializeValues(m.values, valuesText);
    uint64_t seq;
    {
        // Take a number newer than any queued snapshot, so the writer skips the older ones.
        std::lock_guard lock(m.mutex);
        seq = m.nextSeq++;
    }
    const bool ok = m.WriteSnapshot(seq, valuesText, fileBytes, error, note);
    {
        std::lock_guard lock(m.mutex);
        m.finishedSeq = std::max(m.finishedSeq, seq);
    }
    m.done.notify_all();
    m.ReportWriterError();
    m.ReportNote(note);
    if (ok) m.ReportSuccess();
    else m.ReportError(error);
    m.CountWrite();
    return ok ? SaveResult::Written : SaveResult::Failed;
}

const std::filesystem::path& PrefStore::FilePath() const { return impl_->filePath; }

PrefStore& Prefs() {
    static PrefStore store;
    return store;
}

}  // namespace engine
