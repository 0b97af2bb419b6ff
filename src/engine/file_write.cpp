/*
 * Replaces a whole file by filling a temporary sibling and renaming it over the target. Up to the
 * rename, a failure gives up only the temporary file; after it, just the folder sync is left,
 * which the two helpers carry out.
 */
#include "engine/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

// The folder holding path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/a" has its slash at 0, where substr would give an empty name, so the root is returned.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         const std::function<void()>& beforeReplace) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link is refused too; a missing path passes and is
    // created.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "it is not a regular file";
        return false;
    }
    std::string tmp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = std::string("cannot create a file next to it: ") + std::strerror(errno);
        return false;
    }
    auto failWith = [&](const char* what) {
        // errno is read first, since close and unlink may overwrite it.
        error = std::string(what) + std::strerror(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    for (size_t done = 0; done < bytes.size();) {
        // A write may take fewer bytes than asked, so the next one starts at done.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failWith("cannot write: ");
        done += size_t(n);
    }
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0) return failWith("cannot sync: ");
    // failWith is not used here because it would close fd a second time.
    if (::close(fd) != 0) {
        error = std::string("cannot close: ") + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (beforeReplace) beforeReplace();
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = std::string("cannot rename into place: ") + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The new bytes are already in place here, so false no longer means the old file remains.
    if (!SyncFolder(FolderOf(path))) {
        error = std::string("cannot sync the folder: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace engine
