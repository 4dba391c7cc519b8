/*
 * Checks the file-backed store against real folders. The tests cover kinds kept across instances
 * and processes, private file modes, reads that follow another writer, forked writers that lose no
 * key, bad files moved aside rather than overwritten, domain names kept inside the folder, stale
 * temporary files removed, and no rewrite when the file already holds the change. Each test gets a
 * fresh folder from mkdtemp, removed with everything in it at the end. Files are compared by
 * sorted name, so index positions in the expected lists are stable.
 */
#include "UserDefaults/LiveUserDefaults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <sstream>

using namespace navorel;

namespace {
class TemporaryFolder {
public:
    // mkdtemp replaces the trailing XXXXXX with a unique name and creates the folder.
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "navorel-defaults-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}
} // namespace

TEST(LiveUserDefaults, ValuesKeepTheirKindAcrossProcessesAndArePrivate) {
    TemporaryFolder temp;
    const auto folder = temp.path() / "config" / "navorel";
    // A date with a 5 µs part checks that microseconds survive the trip through a double.
    const auto when = DefaultsDate(std::chrono::seconds(1'700'000'000) + std::chrono::microseconds(5));
    {
        // The writer goes out of scope before the reader is built, so the reader can get its
        // values only from the file.
        LiveUserDefaults writer("com.fernquill.navorel", folder);
        writer.set("text", "héllo / \"quoted\"");
        writer.set("flag", false);
        writer.set("count", 42);
        writer.set("ratio", 3.0);
        writer.setDate("when", when);
        writer.setData("blob", DefaultsData{0, 255, 16});
        writer.set("e09e6ffa", {{"com.google.chrome", R"({"assistiveAccess":"granted","version":"120"})"}});
        writer.set("list", nlohmann::json::array({1, "two", nullptr}));
        writer.set("gone", 1);
        writer.remove("gone");
    }
    LiveUserDefaults reader("com.fernquill.navorel", folder);
    EXPECT_EQ(reader.string("text"), "héllo / \"quoted\"");
    EXPECT_EQ(reader.boolean("flag"), false);
    EXPECT_EQ(reader.integer("count"), 42);
    // 3.0 is stored as a floating-point number, so the integer read gives none while the number
    // read gives 3.0.
    EXPECT_FALSE(reader.integer("ratio"));
    EXPECT_EQ(reader.number("ratio"), 3.0);
    EXPECT_EQ(reader.date("when"), when);
    EXPECT_EQ(reader.data("blob"), (DefaultsData{0, 255, 16}));
    EXPECT_EQ(reader.object("e09e6ffa")->at("com.google.chrome"), R"({"assistiveAccess":"granted","version":"120"})");
    EXPECT_EQ(reader.object("list"), nlohmann::json::array({1, "two", nullptr}));
    EXPECT_FALSE(reader.object("gone"));
    // Nine keys were set and "gone" was removed, which leaves 8.
    EXPECT_EQ(reader.keys().size(), 8u);

    EXPECT_EQ(reader.file(), folder / "com.fernquill.navorel.json");
    EXPECT_EQ(modeOf(reader.file()), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    // Only the data file and the lock remain. The temporary was renamed into place rather than
    // left beside it.
    EXPECT_EQ(filesIn(folder), (std::vector<std::filesystem::path>{"com.fernquill.navorel.json",
                                                                   "com.fernquill.navorel.json.lock"}));
}

TEST(LiveUserDefaults, ReadsFollowWritesOfAnotherWriter) {
    TemporaryFolder temp;
    LiveUserDefaults first("domain", temp.path());
    LiveUserDefaults second("domain", temp.path());
    EXPECT_FALSE(first.object("k"));
    second.set("k", "v1");
    EXPECT_EQ(first.string("k"), "v1");
    first.set("other", 1);
    second.set("k", "v2");
    EXPECT_EQ(first.string("k"), "v2");
    EXPECT_EQ(second.integer("other"), 1);
}

// Forked children have separate address spaces, so only the flock and the reload under it can keep
// their keys from overwriting each other. The result is 4 × 25 keys plus "last", or 101.
TEST(LiveUserDefaults, ConcurrentWritersInSeveralProcessesLoseNoKey) {
    TemporaryFolder temp;
    constexpr int writers = 4;
    constexpr int keysEach = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            LiveUserDefaults defaults("shared", temp.path());
            for (int k = 0; k < keysEach; ++k) {
                defaults.set("w" + std::to_string(w) + "-k" + std::to_string(k), k);
                defaults.set("last", w);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    LiveUserDefaults defaults("shared", temp.path());
    EXPECT_EQ(defaults.keys().size(), static_cast<std::size_t>(writers * keysEach + 1));
    for (int w = 0; w < writers; ++w)
        for (int k = 0; k < keysEach; ++k)
            EXPECT_EQ(defaults.integer("w" + std::to_string(w) + "-k" + std::to_string(k)), k);
    EXPECT_TRUE(defaults.integer("last"));
    // No temporary file is left behind.
    EXPECT_EQ(filesIn(temp.path()).size(), 2u);
}

TEST(LiveUserDefaults, ACorruptFileIsMovedAsideNotOverwritten) {
    // Text that does not parse, valid JSON that is not an object, and an empty file must all be
    // moved aside intact.
    for (const std::string garbage : {"{\"a\": 1,", "[1, 2]", "\"text\"", ""}) {
        TemporaryFolder temp;
        std::ofstream(temp.path() / "domain.json") << garbage;
        LiveUserDefaults defaults("domain", temp.path());
        EXPECT_FALSE(defaults.object("a")) << garbage;
        EXPECT_TRUE(defaults.keys().empty());

        std::vector<std::filesystem::path> aside;
        for (const auto& name : filesIn(temp.path()))
            if (name.string().starts_with("domain.json.corrupt-")) aside.push_back(temp.path() / name);
        ASSERT_EQ(aside.size(), 1u) << garbage;
        EXPECT_EQ(contentsOf(aside.front()), garbage);

        // The first write after the move starts from empty defaults and leaves the moved file's
        // contents unchanged.
        defaults.set("a", 2);
        EXPECT_EQ(LiveUserDefaults("domain", temp.path()).integer("a"), 2);
        EXPECT_EQ(contentsOf(aside.front()), garbage);
    }
}

// The cached "kept" must not be carried into the new file: the reload under the lock finds the bad
// file and moves it aside. The folder then holds the new file, the lock and the moved file.
TEST(LiveUserDefaults, AFileThatTurnsCorruptUnderAWriterIsKeptAside) {
    TemporaryFolder temp;
    LiveUserDefaults defaults("domain", temp.path());
    defaults.set("kept", 1);
    std::ofstream(temp.path() / "domain.json") << "not json";
    defaults.set("new", 2);
    EXPECT_EQ(defaults.integer("new"), 2);
    EXPECT_FALSE(defaults.integer("kept"));
    EXPECT_EQ(filesIn(temp.path()).size(), 3u);
}

TEST(LiveUserDefaults, AnUnreadableFileIsMovedAside) {
    TemporaryFolder temp;
    // Something that is not a file stands where the file belongs.
    std::filesystem::create_directory(temp.path() / "domain.json");
    std::ofstream(temp.path() / "domain.json" / "inside") << "kept";
    LiveUserDefaults defaults("domain", temp.path());
    EXPECT_FALSE(defaults.object("a"));
    defaults.set("b", 1);
    EXPECT_EQ(LiveUserDefaults("domain", temp.path()).integer("b"), 1);
    const auto names = filesIn(temp.path());
    ASSERT_EQ(names.size(), 3u);
    // In sorted order, the moved directory comes between "domain.json" and "domain.json.lock". Its
    // contents are moved along with it.
    EXPECT_TRUE(names[1].string().starts_with("domain.json.corrupt-"));
    EXPECT_EQ(contentsOf(temp.path() / names[1] / "inside"), "kept");
}

// A file that cannot be read fails to open with a lasting error, so it is moved aside rather than
// overwritten.
TEST(LiveUserDefaults, AFileWithoutReadPermissionIsMovedAside) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TemporaryFolder temp;
    std::ofstream(temp.path() / "domain.json") << R"({"a": 1})";
    ::chmod((temp.path() / "domain.json").c_str(), 0);
    LiveUserDefaults defaults("domain", temp.path());
    EXPECT_FALSE(defaults.object("a"));
    defaults.set("b", 1);
    EXPECT_EQ(LiveUserDefaults("domain", temp.path()).integer("b"), 1);
    EXPECT_EQ(filesIn(temp.path()).size(), 3u);
}

TEST(LiveUserDefaults, FolderFollowsTheConfigurationHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    // Per these expectations, an absolute XDG_CONFIG_HOME is used as-is, while a relative one
    // falls back to .config under the home folder.
    EXPECT_EQ(LiveUserDefaults::defaultFolder(), "/somewhere/config/navorel");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(LiveUserDefaults::defaultFolder().filename(), "navorel");
    EXPECT_EQ(LiveUserDefaults::defaultFolder().parent_path().filename(), ".config");
    if (previous) ::setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

TEST(LiveUserDefaults, DomainsCannotNameFilesOutsideTheFolder) {
    TemporaryFolder temp;
    LiveUserDefaults defaults("../../escape", temp.path());
    // The domain's '/' characters are replaced, so the file lands directly in the given folder.
    EXPECT_EQ(defaults.file().parent_path(), temp.path());
}

TEST(LiveUserDefaults, SideFilesOfAKilledWriterGoButThoseOfAWriterAtWorkStay) {
    TemporaryFolder folder;
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    const auto write = [&](const std::string& name, bool stale) {
        std::ofstream(folder.path() / name) << "{}";
        if (stale) std::filesystem::last_write_time(folder.path() / name, old);
    };
    write("com.x.json", true);
    write("com.x.json.lock", true);
    write("com.x.json.tmp-a1B2c3", true);
    write("com.x.json.corrupt-2026-01-01T00:00:00Z", true);
    write("com.x.json.tmp-d4E5f6", false);
    const auto startedAt = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);

    // Only the old temporary matches both the name and the age test. The lock, the data file and
    // the moved file do not have ".json.tmp-" in their names, and the fresh temporary is newer
    // than startedAt.
    EXPECT_EQ(LiveUserDefaults::removeStaleWriteFiles(folder.path(), startedAt), 1u);
    EXPECT_EQ(filesIn(folder.path()),
              (std::vector<std::filesystem::path>{"com.x.json", "com.x.json.corrupt-2026-01-01T00:00:00Z",
                                                  "com.x.json.lock", "com.x.json.tmp-d4E5f6"}));
}

TEST(LiveUserDefaults, AWriteOfWhatTheFileHoldsLeavesItUntouched) {
    // A rewrite renames a new file into place, so a changed inode shows that the file was
    // replaced.
    const auto inodeOf = [](const std::filesystem::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_ino;
    };
    struct Case {
        const char* name;
        std::function<void(LiveUserDefaults&)> write;
        bool replaced;
        nlohmann::json stored;  // "key" afterwards; null when absent
    };
    const std::vector<Case> cases{
        {"the same text", [](LiveUserDefaults& d) { d.set("key", "same"); }, false, "same"},
        {"another text", [](LiveUserDefaults& d) { d.set("key", "other"); }, true, "other"},
        {"an absent key removed", [](LiveUserDefaults& d) { d.remove("absent"); }, false, "same"},
        {"the key removed", [](LiveUserDefaults& d) { d.remove("key"); }, true, nullptr},
        {"a number of another kind", [](LiveUserDefaults& d) { d.set("count", 1.0); }, true, "same"},
        {"the same list", [](LiveUserDefaults& d) { d.set("list", nlohmann::json::array({1, "two"})); }, false, "same"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder temp;
        LiveUserDefaults defaults("domain", temp.path());
        defaults.set("key", "same");
        defaults.set("count", 1);
        defaults.set("list", nlohmann::json::array({1, "two"}));
        const auto before = inodeOf(defaults.file());

        c.write(defaults);

        EXPECT_EQ(inodeOf(defaults.file()) != before, c.replaced);
        LiveUserDefaults reader("domain", temp.path());
        EXPECT_EQ(reader.object("key").value_or(nullptr), c.stored);
        // Storing 1.0 over the integer 1 counts as a change of kind, so the value is rewritten as
        // a floating-point number.
        EXPECT_EQ(reader.object("count")->is_number_float(), std::string(c.name) == "a number of another kind");
    }
}

TEST(LiveUserDefaults, AValueAnotherWriterChangedMeanwhileIsWrittenAgain) {
    TemporaryFolder temp;
    LiveUserDefaults first("domain", temp.path());
    LiveUserDefaults second("domain", temp.path());
    first.set("version", "120");
    second.set("version", "121");

    // first's cache still holds "120". Its refresh sees second's newer stamp and reloads "121", so
    // the value differs and is written again.
    first.set("version", "120");

    EXPECT_EQ(LiveUserDefaults("domain", temp.path()).object("version"), nlohmann::json("120"));
}
