/*
 * Loads a whole regular file into a string, or reports why it could not. Kind and size are checked
 * on the open descriptor, not on the path, so the checks and the read concern the same file even
 * if the path is replaced meanwhile. Each return after a successful open closes the descriptor
 * first.
 */
#include "engine/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a plain file";
}

FileReadResult Fail(FileReadStatus status, std::string error) { return {status, std::move(error)}; }

}  // namespace

FileReadResult ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        // ENOTDIR means a parent in the path is not a folder, so the file cannot exist either.
        if (err == ENOENT || err == ENOTDIR) return Fail(FileReadStatus::Missing, "no such file");
        return Fail(FileReadStatus::Failed, std::string("cannot open: ") + std::strerror(err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved before close, which may overwrite errno.
        const int err = errno;
        ::close(fd);
        return Fail(FileReadStatus::Failed, std::string("cannot inspect: ") + std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(FileReadStatus::NotRegular, std::string("not a regular file (") + KindOf(st.st_mode) + ")");
    }
    // Checked before the resize, so an oversized file costs no memory; exactly maxBytes is still
    // accepted.
    if (st.st_size < 0 || std::uintmax_t(st.st_size) > maxBytes) {
        ::close(fd);
        return Fail(FileReadStatus::TooLarge, "file is " + std::to_string(st.st_size) + " bytes, more than the " +
                                                  std::to_string(maxBytes) + " allowed");
    }
    // This fixes the most that is read: bytes appended to the file later are left out.
    bytes.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        // A signal came before any data; the same position is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            // A failed read leaves the caller no partial content.
            bytes.clear();
            return Fail(FileReadStatus::Failed, std::string("read failed: ") + std::strerror(err));
        }
        if (n == 0) break;  // the file shrank while being read; take what is there
        done += std::size_t(n);
    }
    bytes.resize(done);
    ::close(fd);
    return {FileReadStatus::Ok, {}};
}

}  // namespace engine
