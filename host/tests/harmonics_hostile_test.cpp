// Harmonics files as outside input: cut and crafted copies of Debian's
// file are refused with a message naming what is wrong, never read into a
// crash; read errors say what the system said; strings from a file reach
// text output escaped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "ebbon_host/catalogue.hpp"
#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/report.hpp"
#include "ebbon_host/text.hpp"
#include "tcd_fixture.hpp"

using namespace ebbon_host;
namespace fs = std::filesystem;

namespace {

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HostileHarmonics : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / fmt::format("ebbon-hostile-{}", ::getpid());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string p = (dir_ / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    // The message that refuses the file, or "" when it loads.
    static std::string refusal(const std::string& path) {
        try {
            HarmonicsIndex::load({path});
        } catch (const HarmonicsError& e) {
            return e.what();
        }
        return "";
    }

    fs::path dir_;
};

}  // namespace

TEST_F(HostileHarmonics, CutAndCraftedFilesAreRefusedNamingWhatIsWrong) {
    const auto paths = harmonics_paths("");
    ASSERT_FALSE(paths.empty()) << "no /usr/share/xtide/harmonics-*.tcd: install xtide-data";
    const std::string bytes = read_bytes(paths.front());
    EXPECT_NO_THROW(check_harmonics_bytes(bytes, paths.front()));
    for (const auto& bad : testing_fixture::bad_harmonics_files(bytes)) {
        const std::string path = file("bad.tcd", bad.bytes);
        const std::string message = refusal(path);
        EXPECT_NE(message.find(path), std::string::npos) << bad.label << ": " << message;
        EXPECT_NE(message.find(bad.says), std::string::npos)
            << bad.label << ": got '" << message << "', want a part '" << bad.says << "'";
    }
}

// The child that reads a file first dies of libtcd's abort as the signal's
// default has it, even where the process handles SIGABRT itself (Python's
// faulthandler, a fuzzer): a handler that exited with a status of its own
// would hide the signal.
TEST_F(HostileHarmonics, TheReadingChildDiesOfTheSignalWhateverTheProcessHandles) {
    const auto paths = harmonics_paths("");
    ASSERT_FALSE(paths.empty()) << "no /usr/share/xtide/harmonics-*.tcd: install xtide-data";
    const std::string bytes = read_bytes(paths.front());
    std::string inner;
    for (const auto& bad : testing_fixture::bad_harmonics_files(bytes))
        if (bad.label == "record 0 cut short inside the walk") inner = bad.bytes;
    ASSERT_FALSE(inner.empty());
    const std::string path = file("inner.tcd", inner);
    void (*before)(int) = std::signal(SIGABRT, [](int) { ::_exit(7); });
    const std::string message = refusal(path);
    std::signal(SIGABRT, before);
    EXPECT_NE(message.find("libtcd ended on it with signal 6"), std::string::npos) << message;
}

TEST_F(HostileHarmonics, ReadErrorsSayWhatIsWrong) {
    fs::create_symlink(dir_ / "loop2", dir_ / "loop1");
    fs::create_symlink(dir_ / "loop1", dir_ / "loop2");
    const std::string fifo = (dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string not_tcd = file("station.toml", "name = \"not a harmonics file\"\n");
    const struct {
        std::string path, says;
    } cases[] = {
        {(dir_ / "missing.tcd").string(), "cannot read the harmonics file: No such file or directory"},
        {(dir_ / "loop1").string(), "cannot read the harmonics file: Too many levels of symbolic links"},
        {dir_.string(), "cannot read the harmonics file: Is a directory"},
        {fifo, "not a harmonics file (not a regular file)"},
        {not_tcd, "not a harmonics file (TCD)"},
    };
    for (const auto& c : cases) {
        const std::string message = refusal(c.path);
        EXPECT_EQ(message.rfind(c.path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << "got '" << message << "', want '" << c.says << "'";
    }

    // A file its reader may not read: as a user other than root, whom
    // permissions do not stop, in a child process.
    testing_fixture::write_fixture((dir_ / "locked.tcd").string());
    const std::string locked = (dir_ / "locked.tcd").string();
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipe_fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        const std::string message = refusal(locked);
        (void)!::write(pipe_fds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, std::size_t(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(message, locked + ": cannot read the harmonics file: Permission denied");
}

TEST_F(HostileHarmonics, StringsFromTheFileAreEscapedInTextOutput) {
    // The fixture with its first station's name changed in place (the
    // same length, so that the record sizes hold): a form feed, a
    // vertical tab, a carriage return, a newline, ESC, a C1 control, and
    // two Latin-1 characters (ü, ½), which are read as UTF-8 and found
    // and shown as they are.
    const std::string plain = (dir_ / "plain.tcd").string();
    testing_fixture::write_fixture(plain);
    std::string bytes = read_bytes(plain);
    const std::string name = "Alpha Harbor, Testland";
    const std::string hostile = "A\f\v\r\n\x1b\x9b\xfc\xbd Harbor, Test";
    ASSERT_EQ(hostile.size(), name.size());
    // Record strings are bit-packed: find the name at any bit offset.
    const auto bit = [&](std::size_t i) { return (static_cast<unsigned char>(bytes[i / 8]) >> (7 - i % 8)) & 1; };
    std::size_t at = 0;
    const auto matches = [&](std::size_t start) {
        for (std::size_t k = 0; k < name.size() * 8; ++k)
            if (bit(start + k) != ((static_cast<unsigned char>(name[k / 8]) >> (7 - k % 8)) & 1)) return false;
        return true;
    };
    while (at + name.size() * 8 <= bytes.size() * 8 && !matches(at)) ++at;
    ASSERT_LE(at + name.size() * 8, bytes.size() * 8) << "the name is not in the fixture";
    for (std::size_t k = 0; k < hostile.size() * 8; ++k) {
        const std::size_t i = at + k;
        const int value = (static_cast<unsigned char>(hostile[k / 8]) >> (7 - k % 8)) & 1;
        bytes[i / 8] = char((static_cast<unsigned char>(bytes[i / 8]) & ~(1u << (7 - i % 8))) | unsigned(value)
                                                                                                    << (7 - i % 8));
    }
    const HarmonicsIndex index = HarmonicsIndex::load({file("hostile.tcd", bytes)});
    ASSERT_EQ(index.stations().front().name, "A\f\v\r\n\x1b\xc2\x9b\xc3\xbc\xc2\xbd Harbor, Test");
    EXPECT_EQ(index.find("\xc3\x9c\xc2\xbd harbor").size(), 1u);  // Ü½: UTF-8, case ignored
    EXPECT_EQ(index.find("u\xc2\xbd harbor").size(), 1u);         // without the accent

    Buffer out;
    write_stations(out, Format::text, list_catalogue(index, nullptr, "T100", nullptr, 0, std::nullopt, ""));
    const std::string text(out.begin(), out.end());
    EXPECT_NE(text.find("T100 "), std::string::npos) << text;
    EXPECT_NE(text.find("A\\u000C\\u000B\\u000D\\n\\u001B\\u009B\xc3\xbc\xc2\xbd Harbor, Test\n"), std::string::npos)
        << text;
    for (const unsigned char c : text.substr(0, text.size() - 1))
        EXPECT_TRUE(c >= 0x20 || c == '\n') << "control byte " << int(c) << " in: " << text;
}

TEST(Printable, EscapesControlsAndReplacesInvalidUtf8) {
    const struct {
        std::string in, want;
    } cases[] = {
        {"Seattle", "Seattle"},
        {"Ålesund 東京", "Ålesund 東京"},
        {"a\\b", "a\\\\b"},
        {std::string("a\0b", 3), "a\\u0000b"},
        {"\x7f", "\\u007F"},
        {"\xc2\x85", "\\u0085"},                                                   // C1 NEL
        {"\xc2\xa0", "\xc2\xa0"},                                                  // no-break space
        {"\xe9t\xe9", "\xEF\xBF\xBDt\xEF\xBF\xBD"},                                // ISO-8859-1 é
        {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong '/'
        {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
        {"\xf4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond U+10FFFF
        {"\xe6\x9d", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // cut
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.in), c.want) << escaped_excerpt(c.in);
}

TEST(Text, Latin1BecomesUtf8AndNamesFoldWithoutCaseOrAccents) {
    EXPECT_EQ(latin1_to_utf8("Derni\xe8re, Pier 22\xbd, Pe\xf1uelas \x9b"),
              "Derni\xc3\xa8re, Pier 22\xc2\xbd, Pe\xc3\xb1uelas \xc2\x9b");
    const struct {
        std::string in, want;
    } cases[] = {
        {"Mayag\xc3\xbc"
         "ez",
         "mayaguez"},  // ü
        {"MAYAG\xc3\x9c"
         "EZ",
         "mayaguez"},  // Ü
        {"Mayagu\xcc\x88"
         "ez",
         "mayaguez"},  // u and a combining diaeresis
        {"Bah\xc3\xad"
         "a, Stra\xc3\x9f"
         "e",
         "bahia, strasse"},
        {"Pier 22\xc2\xbd \xc3\x97", "pier 22\xc2\xbd \xc3\x97"},                    // ½ and × stay
        {"\xe6\x9d\xb1\xe4\xba\xac \xc5\x81", "\xe6\x9d\xb1\xe4\xba\xac \xc5\x81"},  // beyond Latin-1: as it is
        {"a\xff"
         "B",
         "a\xff"
         "b"},  // not UTF-8: the byte stays
    };
    for (const auto& c : cases) EXPECT_EQ(folded_name(c.in), c.want) << escaped_excerpt(c.in);
}
