/*
 * Reads a whole regular file into a string, or throws a ReadFileFailure naming the path and the
 * kind of file wanted. Type and size are checked on the open descriptor, so they describe the very
 * file that is then read.
 */
#include "ebbon_host/read_file.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace ebbon_host {

std::string read_regular_file(const std::string& path, std::size_t limit, std::string_view what) {
    const auto cannot = [&](int error) {
        return ReadFileFailure(fmt::format("{}: cannot read the {}: {}", path, what, std::strerror(error)));
    };
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, before the type check
    // can refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw cannot(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw cannot(errno);
    if (S_ISDIR(info.st_mode)) throw cannot(EISDIR);
    if (!S_ISREG(info.st_mode)) throw ReadFileFailure(fmt::format("{}: not a {} (not a regular file)", path, what));
    if (std::uint64_t(info.st_size) > limit)
        throw ReadFileFailure(fmt::format("{}: not a {} (larger than {} bytes)", path, what, limit));
    std::string bytes(std::size_t(info.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw cannot(errno);
        // The file got shorter after fstat; the resize below drops the unfilled tail. Bytes added
        // after fstat are not read.
        if (n == 0) break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace ebbon_host
