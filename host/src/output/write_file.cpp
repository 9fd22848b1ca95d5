#include "ebbon_host/write_file.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

// The temporary file of the write under way, removed if SIGINT or SIGTERM
// ends the process first.  A fixed buffer: the handler may only read it.
char pending_temp[4096];
volatile std::sig_atomic_t temp_pending = 0;

extern "C" void remove_pending_temp(int signal_number) {
    if (temp_pending) ::unlink(pending_temp);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

bool write_all(int fd, std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

void write_file_replacing(const std::string& path, std::string_view content) {
    const std::string shown = escaped_excerpt(path, 200);
    auto error = [](const std::string& name, const char* what, int number) {
        return std::runtime_error(fmt::format("{}: cannot {}: {}", name, what, std::strerror(number)));
    };
    if (path == "-") {
        if (!write_all(STDOUT_FILENO, content)) throw error("standard output", "write", errno);
        return;
    }
    // A symbolic link is followed: the file it names is replaced, the link
    // stays.
    std::string target = path;
    {
        std::error_code ec;
        const auto resolved = std::filesystem::canonical(path, ec);
        if (!ec) target = resolved.string();
    }
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    // Devices and pipes are written as they are; so is a file with other
    // hard links, which a rename would part from them.
    if (exists && (!S_ISREG(info.st_mode) || info.st_nlink > 1)) {
        if (S_ISDIR(info.st_mode)) throw error(shown, "write", EISDIR);
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | (S_ISREG(info.st_mode) ? O_TRUNC : 0));
        if (fd < 0) throw error(shown, "write", errno);
        const bool ok = write_all(fd, content);
        const int number = errno;
        if (::close(fd) != 0 || !ok) throw error(shown, "write", ok ? errno : number);
        return;
    }
    // A regular file, or none yet: a temporary file beside it, written,
    // flushed to the disk and renamed over it, with the target's mode.
    const std::string temp = target + ".XXXXXX";
    if (temp.size() >= sizeof pending_temp) throw error(shown, "write", ENAMETOOLONG);
    std::memcpy(pending_temp, temp.c_str(), temp.size() + 1);
    auto previous_int = std::signal(SIGINT, remove_pending_temp);
    auto previous_term = std::signal(SIGTERM, remove_pending_temp);
    auto restore = [&] {
        temp_pending = 0;
        std::signal(SIGINT, previous_int);
        std::signal(SIGTERM, previous_term);
    };
    const int fd = ::mkstemp(pending_temp);
    if (fd < 0) {
        const int number = errno;
        restore();
        throw error(shown, "write", number);
    }
    temp_pending = 1;
    const std::string temp_name = escaped_excerpt(pending_temp, 200);
    auto fail = [&](const char* what, int number) {
        ::unlink(pending_temp);
        restore();
        return error(temp_name, what, number);
    };
    mode_t mode = 0;
    if (exists) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        const int number = errno;
        ::close(fd);
        throw fail("set the mode of", number);
    }
    if (!write_all(fd, content) || ::fsync(fd) != 0) {
        const int number = errno;
        ::close(fd);
        throw fail("write", number);
    }
    if (::close(fd) != 0) throw fail("write", errno);
    if (std::rename(pending_temp, target.c_str()) != 0) {
        const int number = errno;
        ::unlink(pending_temp);
        restore();
        throw error(shown, "replace", number);
    }
    restore();
}

}  // namespace ebbon_host
