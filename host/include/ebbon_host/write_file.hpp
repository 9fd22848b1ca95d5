// Writing output: all of a text to a file descriptor, and a file replaced
// whole or not at all.
#pragma once

#include <string>
#include <string_view>

namespace ebbon_host {

// Writes all of `content` to a file descriptor; false (errno set) on an
// error.
bool write_all(int fd, std::string_view content);

// Writes `content` to `path`.  A regular file (or a new one) is replaced
// through a temporary file beside it (mkstemp), flushed and renamed, so
// that it is either replaced whole or left as it was, and it keeps its
// mode; a symbolic link is followed and stays.  A device, a pipe or a file
// with other hard links is written in place, and "-" is standard output.
// The temporary file is removed on failure and on SIGINT and SIGTERM.
// Throws std::runtime_error naming the path (or the temporary file) on
// failure.
void write_file_replacing(const std::string& path, std::string_view content);

}  // namespace ebbon_host
