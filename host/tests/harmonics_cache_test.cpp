// The index of a harmonics file kept in the cache directory: the same
// stations as reading the file, tied to the file as it is, and never
// trusted nor fatal when it is unsound or cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/harmonics_cache.hpp"
#include "tcd_fixture.hpp"

using namespace ebbon_host;
namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The first station where two indexes differ, or "" when they agree.
std::string difference(const HarmonicsIndex& got, const HarmonicsIndex& want) {
    if (got.files() != want.files()) return "the files' tables differ";
    if (got.stations().size() != want.stations().size())
        return fmt::format("{} stations, want {}", got.stations().size(), want.stations().size());
    for (std::size_t i = 0; i < got.stations().size(); ++i)
        if (!(got.stations()[i] == want.stations()[i]))
            return fmt::format("station {} ({}) differs", i, want.stations()[i].id);
    return "";
}

// A file's modification time set to `seconds` after the epoch.
void set_modified(const fs::path& p, long seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
}

class HarmonicsCache : public testing::Test {
protected:
    // The files the tests read, written once.
    static void SetUpTestSuite() {
        dir_ = new fs::path(fs::temp_directory_path() / fmt::format("ebbon-harmonics-cache-test-{}", ::getpid()));
        fs::remove_all(*dir_);
        fs::create_directories(*dir_);
        testing_fixture::write_fixture((*dir_ / "fixture.tcd").string());
        for (const char* copy : {"touched.tcd", "header.tcd", "replaced.tcd"})
            fs::copy_file(*dir_ / "fixture.tcd", *dir_ / copy);
        written_ = std::chrono::steady_clock::now();
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        saved_xdg_ = xdg ? new std::string(xdg) : nullptr;
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir_);
        delete dir_;
        delete saved_xdg_;
    }
    void SetUp() override {
        cache_ = *dir_ / fmt::format("cache-{}", testing::UnitTest::GetInstance()->current_test_info()->name());
        ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
        ::unsetenv("EBBON_CACHE");
    }
    void TearDown() override {
        ::unsetenv("EBBON_CACHE");
        if (saved_xdg_)
            ::setenv("XDG_CACHE_HOME", saved_xdg_->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }

    // An index is written only for a file whose last change is more than a
    // second old: waits until the suite's files are.
    static void age() { std::this_thread::sleep_until(written_ + std::chrono::milliseconds(1100)); }

    static std::string file(const std::string& name) { return (*dir_ / name).string(); }
    static std::string index_file(const std::string& path) {
        return harmonics_cache_path(harmonics_file_key(path)->path);
    }

    // load_cached of one file, with what it said on stderr (EBBON_CACHE=debug
    // when `debug`).
    static std::pair<HarmonicsIndex, std::string> load(const std::string& path, bool debug) {
        if (debug) ::setenv("EBBON_CACHE", "debug", 1);
        testing::internal::CaptureStderr();
        HarmonicsIndex index = HarmonicsIndex::load_cached({path});
        std::string err = testing::internal::GetCapturedStderr();
        if (debug) ::unsetenv("EBBON_CACHE");
        return {std::move(index), std::move(err)};
    }

    static fs::path* dir_;
    static std::string* saved_xdg_;
    static std::chrono::steady_clock::time_point written_;
    fs::path cache_;
};

fs::path* HarmonicsCache::dir_ = nullptr;
std::string* HarmonicsCache::saved_xdg_ = nullptr;
std::chrono::steady_clock::time_point HarmonicsCache::written_;

bool says(const std::string& err, const std::string& what) { return err.find(what) != std::string::npos; }

}  // namespace

// Written on the first load, used on the second, and both equal to the
// file read whole: every field of every station and of the file's table
// (operator== of each structure), so that a field the index writes but
// does not read back, or does not write, shows.
TEST_F(HarmonicsCache, AnIndexGivesWhatReadingTheFileGives) {
    std::vector<std::string> paths = {file("fixture.tcd")};
    const std::vector<std::string> installed = harmonics_paths("");
    if (!installed.empty()) paths.push_back(installed.front());
    age();
    for (const std::string& path : paths) {
        const HarmonicsIndex fresh = HarmonicsIndex::load({path});
        const auto [written, first] = load(path, true);
        EXPECT_TRUE(says(first, "written")) << path << ": " << first;
        EXPECT_EQ(difference(written, fresh), "") << path;
        const auto [used, second] = load(path, true);
        EXPECT_TRUE(says(second, "used")) << path << ": " << second;
        EXPECT_EQ(difference(used, fresh), "") << path;
        EXPECT_EQ(used.files().front().path, path);
    }
    if (installed.empty()) GTEST_SKIP() << "no /usr/share/xtide/harmonics-*.tcd: only the fixture was compared";
}

// Each part of the key, changed alone, makes the index one of another file.
TEST_F(HarmonicsCache, EveryPartOfTheKeyTiesTheIndexToTheFile) {
    const std::string path = file("fixture.tcd");
    const HarmonicsFileKey key = *harmonics_file_key(path);
    const std::string bytes = encode_harmonics_index(key, HarmonicsIndex::read_part(path));
    ASSERT_TRUE(decode_harmonics_index(bytes, key));
    const struct {
        const char* field;
        void (*change)(HarmonicsFileKey&);
    } cases[] = {
        {"path", [](HarmonicsFileKey& k) { k.path += "x"; }},
        {"device", [](HarmonicsFileKey& k) { ++k.device; }},
        {"inode", [](HarmonicsFileKey& k) { ++k.inode; }},
        {"size", [](HarmonicsFileKey& k) { ++k.size; }},
        {"modified_s", [](HarmonicsFileKey& k) { ++k.modified_s; }},
        {"modified_ns", [](HarmonicsFileKey& k) { ++k.modified_ns; }},
        {"changed_s", [](HarmonicsFileKey& k) { ++k.changed_s; }},
        {"changed_ns", [](HarmonicsFileKey& k) { ++k.changed_ns; }},
        {"head_hash", [](HarmonicsFileKey& k) { ++k.head_hash; }},
    };
    for (const auto& c : cases) {
        HarmonicsFileKey other = key;
        c.change(other);
        EXPECT_FALSE(decode_harmonics_index(bytes, other)) << c.field;
    }
    // The head hash follows the header's bytes.
    const std::string header = testing_fixture::with_header_value(read(path), "LAST MODIFIED", "2001-01-01 00:00");
    write(*dir_ / "head.tcd", header);
    EXPECT_NE(harmonics_file_key(file("head.tcd"))->head_hash, key.head_hash);
}

// A file changed in its time only, in its header with its time put back, or
// replaced by another file is read again, and what it holds now is used.
TEST_F(HarmonicsCache, AChangedFileIsReadAgain) {
    age();
    for (const char* name : {"touched.tcd", "header.tcd", "replaced.tcd"})
        ASSERT_TRUE(says(load(file(name), true).second, "written")) << name;
    struct stat before {};
    ASSERT_EQ(::stat(file("header.tcd").c_str(), &before), 0);
    set_modified(file("touched.tcd"), 1000000000);
    write(file("header.tcd"),
          testing_fixture::with_header_value(read(file("header.tcd")), "LAST MODIFIED", "2001-01-01 00:00"));
    set_modified(file("header.tcd"), before.st_mtim.tv_sec);
    const std::vector<std::string> installed = harmonics_paths("");
    if (!installed.empty())
        fs::copy_file(installed.front(), file("replaced.tcd"), fs::copy_options::overwrite_existing);
    else
        write(file("replaced.tcd"), read(file("replaced.tcd")));
    for (const char* name : {"touched.tcd", "header.tcd", "replaced.tcd"}) {
        const auto [index, err] = load(file(name), true);
        EXPECT_FALSE(says(err, "used")) << name << ": " << err;
        EXPECT_EQ(difference(index, HarmonicsIndex::load({file(name)})), "") << name;
    }
}

// An index file that is cut, changed, of another format or byte order, or
// not an index at all, is passed over without a word and written again.
TEST_F(HarmonicsCache, AnUnsoundIndexIsPassedOverSilentlyAndWrittenAgain) {
    const std::string path = file("fixture.tcd");
    const HarmonicsIndex fresh = HarmonicsIndex::load({path});
    age();
    ASSERT_TRUE(says(load(path, true).second, "written"));
    const std::string index = index_file(path);
    const std::string good = read(index);
    const HarmonicsFileKey key = *harmonics_file_key(path);
    // Sound bytes and checksum around contents the index may not hold.
    HarmonicsFilePart bad_constituent = HarmonicsIndex::read_part(path);
    bad_constituent.stations[0].constituents[0].index = int(bad_constituent.info.speeds.size());
    HarmonicsFilePart bad_reference = HarmonicsIndex::read_part(path);
    bad_reference.stations[2].reference_record = 2;
    HarmonicsFilePart bad_twin = HarmonicsIndex::read_part(path);
    bad_twin.stations[0].twin_record = 1;  // not naming it back
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte more", good + "x"},
        {"a payload byte changed",
         [&] {
             std::string b = good;
             b[b.size() - 40] ^= 1;
             return b;
         }()},
        {"another format",
         [&] {
             std::string b = good;
             b[8] ^= 0x7F;
             return b;
         }()},
        {"another byte order",
         [&] {
             std::string b = good;
             std::swap(b[12], b[15]);
             return b;
         }()},
        {"not an index", std::string(4096, 'e')},
        {"a constituent beyond the table", encode_harmonics_index(key, bad_constituent)},
        {"an offset station its own reference", encode_harmonics_index(key, bad_reference)},
        {"a twin record that does not name it back", encode_harmonics_index(key, bad_twin)},
    };
    for (const auto& c : cases) {
        write(index, c.bytes);
        const auto [loaded, err] = load(path, false);
        EXPECT_EQ(err, "") << c.label;
        EXPECT_EQ(difference(loaded, fresh), "") << c.label;
        EXPECT_EQ(read(index), good) << c.label << ": not written again";
    }
}

// No cache directory, one that cannot be made, and EBBON_CACHE=off: the
// file is read whole, without a word, and no index is written.
TEST_F(HarmonicsCache, WithoutAWritableCacheTheFileIsReadWhole) {
    const std::string path = file("fixture.tcd");
    const HarmonicsIndex fresh = HarmonicsIndex::load({path});
    write(*dir_ / "a-file", "not a directory");
    const char* home = std::getenv("HOME");
    const std::string saved_home = home ? home : "";
    const struct {
        const char* label;
        const char* xdg;
        const char* home;
        const char* cache;
    } cases[] = {
        {"XDG_CACHE_HOME a file", "a-file", nullptr, nullptr},
        {"neither XDG_CACHE_HOME nor HOME", nullptr, nullptr, nullptr},
        {"EBBON_CACHE=off", "off-cache", nullptr, "off"},
    };
    for (const auto& c : cases) {
        if (c.xdg)
            ::setenv("XDG_CACHE_HOME", file(c.xdg).c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("HOME");
        if (c.cache) ::setenv("EBBON_CACHE", c.cache, 1);
        testing::internal::CaptureStderr();
        const HarmonicsIndex index = HarmonicsIndex::load_cached({path});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.label;
        EXPECT_EQ(difference(index, fresh), "") << c.label;
        ::unsetenv("EBBON_CACHE");
        if (home) ::setenv("HOME", saved_home.c_str(), 1);
    }
    EXPECT_FALSE(fs::exists(file("off-cache"))) << "EBBON_CACHE=off wrote an index";
}

// What an index holds is tied to its format number: the bytes of the
// fixture's index (and of Debian's file's) under a fixed key, recorded for
// this format.  When they change, what reading a file gives or how it is
// stored changed, and indexes written by an older build must not be
// trusted: raise index_format in host/src/stations/harmonics_cache.cpp,
// then record the new checksums here.
TEST_F(HarmonicsCache, TheFormatNumberCoversWhatAnIndexHolds) {
    const auto checksum = [](const std::string& path) {
        return index_hash(encode_harmonics_index(HarmonicsFileKey{}, HarmonicsIndex::read_part(path)));
    };
    EXPECT_EQ(fmt::format("{:016x}", checksum(file("fixture.tcd"))), "7225664d9299cc96")
        << "the fixture's index changed: raise index_format and record the new checksum";
    const std::vector<std::string> installed = harmonics_paths("");
    if (installed.empty()) GTEST_SKIP() << "no /usr/share/xtide/harmonics-*.tcd";
    EXPECT_EQ(fmt::format("{:016x}", checksum(installed.front())), "3da5465bdde3af5b")
        << "the index of " << installed.front() << " changed: raise index_format and record the new checksum";
}
