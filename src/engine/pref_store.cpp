#include "engine/pref_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>
#include <variant>

#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kFormat = 1;
constexpr const char* kFileName = "prefs.json";
constexpr const char* kBakName = "prefs.json.bak";
constexpr const char* kTmpName = "prefs.json.tmp";
constexpr const char* kBakTmpName = "prefs.json.bak.tmp";
// A preference file is a few kilobytes; anything this large is not ours.
constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;

using Value = std::variant<int, std::string>;
// A value with its canonical text "key":{"i":5}, kept up to date by every setter so that a
// save only joins the pieces instead of escaping every text again.
struct Entry {
    Value value;
    std::string json;
};
using ValueMap = std::map<std::string, Entry, std::less<>>;

uint64_t Fnv1a64(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void AppendHex64(std::string& out, uint64_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4) out.push_back(kDigits[(v >> shift) & 0xF]);
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, lo = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) len = 3;
    else if (c == 0xED) len = 3, hi = 0x9F;  // no UTF-16 surrogates
    else if (c >= 0xEE && c <= 0xEF) len = 3;
    else if (c == 0xF0) len = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) len = 4, hi = 0x8F;
    else return 0;
    if (i + len > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return len;
}

// JSON text must be UTF-8, so a text that is not is stored with U+FFFD in place of each bad
// byte; memory then holds exactly what the file will hold.
void MakeValidUtf8(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const size_t len = Utf8SequenceLength(in, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(in.data() + i, len);
            i += len;
        }
    }
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t len = Utf8SequenceLength(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

void AppendJsonString(std::string& out, std::string_view s) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out.push_back('"');
    size_t run = 0;  // start of the pending span that needs no escaping
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out.push_back(kDigits[c >> 4]);
                out.push_back(kDigits[c & 0xF]);
        }
    }
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

void EncodeEntry(std::string_view key, const Value& value, std::string& out) {
    out.clear();
    AppendJsonString(out, key);
    if (const int* i = std::get_if<int>(&value)) {
        char digits[16];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *i);
        (void)ec;
        out += ":{\"i\":";
        out.append(digits, end);
    } else {
        out += ":{\"s\":";
        AppendJsonString(out, std::get<std::string>(value));
    }
    out.push_back('}');
}

// Sets key (already valid UTF-8) to an integer or a text, reusing the old storage.
void Put(ValueMap& values, std::string_view key, int v) {
    auto it = values.find(key);
    if (it == values.end()) it = values.emplace(std::string(key), Entry{}).first;
    it->second.value = v;
    EncodeEntry(it->first, it->second.value, it->second.json);
}
void Put(ValueMap& values, std::string_view key, std::string_view text) {
    auto it = values.find(key);
    if (it == values.end()) it = values.emplace(std::string(key), Entry{}).first;
    if (auto* s = std::get_if<std::string>(&it->second.value)) s->assign(text);
    else it->second.value = std::string(text);
    EncodeEntry(it->first, it->second.value, it->second.json);
}

// The canonical values text, the part of the file the checksum covers:
// {"key":{"i":5},"name":{"s":"text"}} with keys in byte order and no whitespace.
void SerializeValues(const ValueMap& values, std::string& out) {
    out.clear();
    out.push_back('{');
    bool first = true;
    for (const auto& entry : values) {
        if (!first) out.push_back(',');
        first = false;
        out += entry.second.json;
    }
    out.push_back('}');
}

// The whole file around an already serialized values text.
void BuildFile(std::string_view valuesText, std::string& out) {
    out.clear();
    out.reserve(valuesText.size() + 64);
    out += "{\"format\":";
    out += std::to_string(kFormat);
    out += ",\"checksum\":\"";
    AppendHex64(out, Fnv1a64(valuesText));
    out += "\",\"values\":";
    out += valuesText;
    out += "}\n";
}

// Parses and verifies a file's bytes; on failure returns false with a short reason.
bool ParseFile(const std::string& bytes, ValueMap& values, std::string& reason) {
    values.clear();
    const nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        reason = bytes.empty() ? "empty file" : "not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        reason = "not a JSON object";
        return false;
    }
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_number_integer() || format->get<int64_t>() != kFormat) {
        reason = format == doc.end() ? "no format version" : fmt::format("unknown format {}", format->dump());
        return false;
    }
    const auto checksum = doc.find("checksum");
    const auto valuesJson = doc.find("values");
    if (checksum == doc.end() || !checksum->is_string()) {
        reason = "no checksum";
        return false;
    }
    if (valuesJson == doc.end() || !valuesJson->is_object()) {
        reason = "no values object";
        return false;
    }
    for (const auto& [key, entry] : valuesJson->items()) {
        if (!entry.is_object() || entry.size() != 1) {
            reason = fmt::format("value of \"{}\" has the wrong shape", key);
            return false;
        }
        if (const auto i = entry.find("i"); i != entry.end()) {
            // Unsigned numbers above INT64_MAX come back wrapped, so test the kind first.
            const bool fits = i->is_number_unsigned()  ? i->get<uint64_t>() <= uint64_t(INT_MAX)
                              : i->is_number_integer() ? i->get<int64_t>() >= INT_MIN && i->get<int64_t>() <= INT_MAX
                                                       : false;
            if (!fits) {
                reason = fmt::format("value of \"{}\" is not a 32-bit integer", key);
                return false;
            }
            Put(values, key, static_cast<int>(i->get<int64_t>()));
        } else if (const auto s = entry.find("s"); s != entry.end() && s->is_string()) {
            Put(values, key, s->get_ref<const std::string&>());
        } else {
            reason = fmt::format("value of \"{}\" is neither an integer nor a text", key);
            return false;
        }
    }
    std::string canonical;
    SerializeValues(values, canonical);
    std::string expected;
    AppendHex64(expected, Fnv1a64(canonical));
    if (checksum->get<std::string>() != expected) {
        reason = "checksum mismatch";
        values.clear();
        return false;
    }
    return true;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Reads a whole file; false with a reason when it cannot.
bool ReadFile(const fs::path& path, std::string& bytes, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = "cannot open: " + ErrnoText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uintmax_t(st.st_size) > kMaxFileBytes) {
        reason = "not a regular file of a sane size";
        ::close(fd);
        return false;
    }
    bytes.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = "read failed: " + ErrnoText(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    bytes.resize(done);
    ::close(fd);
    return true;
}

bool FsyncDir(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes bytes to path and forces them to storage.
bool WriteFileSynced(const fs::path& path, std::string_view bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fmt::format("cannot create {}: {}", path.filename().string(), ErrnoText(errno));
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = fmt::format("cannot write {}: {}", path.filename().string(), ErrnoText(errno));
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) {
        error = fmt::format("cannot sync {}: {}", path.filename().string(), ErrnoText(errno));
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = fmt::format("cannot close {}: {}", path.filename().string(), ErrnoText(errno));
        return false;
    }
    return true;
}

// Replaces the backup with the current main file (the last good copy) in one rename.
// A hard link shares the old file's bytes; where links are not supported, copy them.
bool RefreshBackup(const fs::path& dir, std::string& error) {
    const fs::path main = dir / kFileName;
    const fs::path bakTmp = dir / kBakTmpName;
    ::unlink(bakTmp.c_str());
    if (::link(main.c_str(), bakTmp.c_str()) != 0) {
        if (errno == ENOENT) return true;  // no main file yet: keep whatever backup there is
        std::string bytes, reason;
        if (!ReadFile(main, bytes, reason)) {
            error = "cannot read prefs.json for the backup: " + reason;
            return false;
        }
        if (!WriteFileSynced(bakTmp, bytes, error)) return false;
    }
    if (::rename(bakTmp.c_str(), (dir / kBakName).c_str()) != 0) {
        error = "cannot rename the backup: " + ErrnoText(errno);
        ::unlink(bakTmp.c_str());
        return false;
    }
    return true;
}

// One atomic save: temp file, sync, backup of the old file, rename over it, sync the folder.
// A process killed at any point leaves prefs.json either old or new, never partial.
bool WriteAtomically(const fs::path& dir, std::string_view bytes, std::string& error) {
    const fs::path tmp = dir / kTmpName;
    if (!WriteFileSynced(tmp, bytes, error)) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (!RefreshBackup(dir, error)) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), (dir / kFileName).c_str()) != 0) {
        error = "cannot rename prefs.json.tmp: " + ErrnoText(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (!FsyncDir(dir)) {
        error = "cannot sync the data folder: " + ErrnoText(errno);
        return false;
    }
    return true;
}

// Moves a bad file aside under a name that is not taken; returns the new file name or "".
std::string KeepAside(const fs::path& path) {
    const std::string base = path.filename().string() + ".corrupt-" + std::to_string(std::time(nullptr));
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(path.parent_path() / name, ec) && n < 1000; ++n)
        name = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), (path.parent_path() / name).c_str()) != 0) {
        ::unlink(path.c_str());  // cannot keep it; at least do not load it again
        return {};
    }
    return name;
}

}  // namespace

struct PrefStore::Impl {
    // Main-thread state.
    fs::path dir;
    fs::path filePath;
    ValueMap values;
    bool open = false;
    bool restoredFromBackup = false;  // Load took the values from prefs.json.bak
    std::string scratch;   // serialized values of the next snapshot; capacity is reused
    std::string fixText;   // UTF-8 repair buffer
    std::string lastLoggedError;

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
    std::thread writer;

    // Disk access, shared by the writer thread and SaveNow.
    std::mutex ioMutex;
    uint64_t diskSeq = 0;               // newest snapshot on disk (under ioMutex)

    // Writer-thread state.
    std::string writing;
    std::string fileBytes;

    ~Impl() { StopWriter(); }

    void StartWriter() {
        if (writer.joinable()) return;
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
            std::string error;
            const bool ok = WriteSnapshot(seq, writing, fileBytes, error);
            lock.lock();
            // A failure stays to be reported even when a later write succeeds.
            if (!ok) writerError = error;
            writerSucceeded = ok;
            finishedSeq = std::max(finishedSeq, seq);
            done.notify_all();
        }
    }

    // Writes one snapshot unless a newer one is already on disk.
    bool WriteSnapshot(uint64_t seq, std::string_view valuesText, std::string& buffer, std::string& error) {
        std::lock_guard io(ioMutex);
        if (seq <= diskSeq) return true;
        BuildFile(valuesText, buffer);
        if (!WriteAtomically(dir, buffer, error)) return false;
        diskSeq = seq;
        return true;
    }

    void ReportWriterError() {
        std::string error;
        bool succeeded;
        {
            std::lock_guard lock(mutex);
            error.swap(writerError);
            succeeded = std::exchange(writerSucceeded, false);
        }
        ReportError(error);
        if (succeeded) ReportSuccess();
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
        if (IsValidUtf8(key)) return std::string(key);
        MakeValidUtf8(key, fixText);
        log::Err("Prefs", "key is not valid UTF-8; stored as \"{}\"", fixText);
        return fixText;
    }

    std::string_view Printable(std::string_view key) {
        if (IsValidUtf8(key)) return key;
        MakeValidUtf8(key, fixText);
        return fixText;
    }

    void Load() {
        values.clear();
        restoredFromBackup = false;
        std::error_code ec;
        fs::remove(dir / kTmpName, ec);
        fs::remove(dir / kBakTmpName, ec);

        const fs::path bakPath = dir / kBakName;
        std::string bytes, reason;
        std::string problem;  // what went wrong with prefs.json, for the one log line
        if (fs::exists(filePath, ec)) {
            if (ReadFile(filePath, bytes, reason) && ParseFile(bytes, values, reason)) {
                log::Info("Prefs", "loaded {} values from {}", values.size(), filePath.string());
                return;
            }
            const std::string aside = KeepAside(filePath);
            problem = fmt::format("{} is unreadable ({}), {}", filePath.string(), reason,
                                  aside.empty() ? "removed it" : "kept it as " + aside);
        }
        if (fs::exists(bakPath, ec)) {
            if (ReadFile(bakPath, bytes, reason) && ParseFile(bytes, values, reason)) {
                if (problem.empty())
                    log::Info("Prefs", "restored {} values from {} ({} was missing)", values.size(),
                              bakPath.string(), filePath.string());
                else
                    log::Err("Prefs", "{}; restored {} values from the last good copy {}", problem,
                             values.size(), bakPath.string());
                restoredFromBackup = true;
                return;
            }
            const std::string aside = KeepAside(bakPath);
            problem += fmt::format("{}{} is unreadable{} ({}), {}", problem.empty() ? "" : "; ", bakPath.string(),
                                   problem.empty() ? "" : " too", reason,
                                   aside.empty() ? "removed it" : "kept it as " + aside);
        }
        if (!problem.empty()) log::Err("Prefs", "{}; starting from defaults", problem);
    }

    // Hands the current values to the writer thread; an older snapshot not yet taken is replaced.
    void QueueSnapshot() {
        SerializeValues(values, scratch);
        {
            std::lock_guard lock(mutex);
            pending.swap(scratch);
            pendingSeq = nextSeq++;
        }
        wake.notify_one();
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
    // Make the restored copy the main file again, so the next launch loads it directly.
    if (impl_->restoredFromBackup) Save();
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
    if (!IsValidUtf8(value)) {
        MakeValidUtf8(value, repaired);
        text = repaired;
        log::Err("Prefs", "text for \"{}\" is not valid UTF-8; bad bytes replaced", impl_->Printable(key));
    }
    if (HasKey(key)) Put(impl_->values, key, text);
    else Put(impl_->values, impl_->ValidKey(key), text);
}

bool PrefStore::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

void PrefStore::DeleteKey(std::string_view key) {
    const auto it = impl_->values.find(key);
    if (it != impl_->values.end()) impl_->values.erase(it);
}

void PrefStore::DeleteAll() { impl_->values.clear(); }

void PrefStore::Save() {
    if (!impl_->open) return;
    impl_->ReportWriterError();
    impl_->QueueSnapshot();
}

void PrefStore::Flush() {
    if (!impl_->open) return;
    impl_->WaitForWriter();
    impl_->ReportWriterError();
}

bool PrefStore::SaveNow() {
    if (!impl_->open) return false;
    Impl& m = *impl_;
    std::string valuesText, fileBytes, error;
    SerializeValues(m.values, valuesText);
    uint64_t seq;
    {
        // Take a number newer than any queued snapshot, so the writer skips the older ones.
        std::lock_guard lock(m.mutex);
        seq = m.nextSeq++;
    }
    const bool ok = m.WriteSnapshot(seq, valuesText, fileBytes, error);
    {
        std::lock_guard lock(m.mutex);
        m.finishedSeq = std::max(m.finishedSeq, seq);
    }
    m.done.notify_all();
    m.ReportWriterError();
    if (ok) m.ReportSuccess();
    else m.ReportError(error);
    return ok;
}

const std::filesystem::path& PrefStore::FilePath() const { return impl_->filePath; }

PrefStore& Prefs() {
    static PrefStore store;
    return store;
}

}  // namespace engine
