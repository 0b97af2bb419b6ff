#pragma once
// Reading a whole file that comes from outside the program (the preference file, a level map, a
// script, an asset). The file is opened without blocking and must be a regular file: a FIFO, a
// device or a folder in its place is refused at once instead of waiting for a writer or reading
// forever.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

enum class FileReadStatus {
    Ok,
    Missing,     ///< no such file (or a dangling link)
    NotRegular,  ///< a folder, FIFO, socket or device
    TooLarge,    ///< more bytes than the caller allows
    Failed,      ///< cannot be opened or read (permissions, I/O error)
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Failed;
    std::string error;  ///< e.g. "not a regular file (a FIFO)"; empty when Ok
    bool Ok() const { return status == FileReadStatus::Ok; }
};

/// Reads the regular file at path into bytes (at most maxBytes bytes), never blocking on open.
FileReadResult ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes);

}  // namespace engine
