/*
 * Keeps one domain's settings in a JSON object file, cached in memory and shared safely with other
 * processes that use the same file. Reads go through refreshIfChanged, which reloads the cache
 * only when the file's stamp (device, inode, modification time, size) differs from the one last
 * seen. Every set or remove goes through change: it updates the cache, then takes an exclusive
 * flock on a side lock file, reloads the file, applies the one change and replaces the file whole
 * by writing a temporary and renaming it. A file that cannot be parsed or opened for a lasting
 * reason is renamed aside by quarantine rather than overwritten, while a passing error leaves it
 * untouched. The mutex serialises the threads of one instance, and the lock file serialises
 * writers across processes.
 */
#include "UserDefaults/LiveUserDefaults.h"
#include "BoundedJSON/BoundedJSON.h"
#include "ConfigFolder/ConfigFolder.h"

#include "Logging/SystemLog.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace navorel {

namespace {
// Built once on first use and shared by every instance afterwards.
const SystemLog& logger() {
    static const SystemLog log("UserDefaults");
    return log;
}

// Takes the error number explicitly, so callers must save errno before any later call can change
// it.
std::string errnoText(int error) { return std::strerror(error); }

// A domain names one file inside the folder and nothing else.
std::string fileNameForDomain(const std::string& domain) {
    // Every character outside letters, digits, '.', '-' and '_' becomes '_', so a domain can hold
    // no '/'. For example "../../escape" becomes ".._.._escape", and since it starts with '.' it
    // gets a leading '_', giving "_.._.._escape.json". An empty domain gives "_.json".
    std::string name;
    for (char c : domain) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        name += plain ? c : '_';
    }
    if (name.empty() || name.front() == '.') name.insert(name.begin(), '_');
    return name + ".json";
}

// Owns one descriptor and closes it when destroyed or reset; -1 means none. Copying is deleted so
// the descriptor is closed exactly once. Closing the lock file's descriptor also releases its
// flock.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// These errors may pass on a later try. load reports them as failed, which leaves the file in
// place, while any other error is reported as unreadable, which gets the file moved aside.
bool isTransient(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EINTR || error == EIO || error == EAGAIN;
}

// Has only second resolution, so two files moved aside within the same second get the same name;
// quarantine adds a counter for that.
std::string utcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// write may store only part of the bytes, so it loops until all are written. An interrupted call
// is retried, and any other error ends the loop with false.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Equal as stored: the same kinds too (1 and 1.0 are written differently).
bool sameValue(const nlohmann::json& stored, const nlohmann::json& value) {
    // Comparing dumps alone would miss kinds that print alike, such as an unsigned and a signed 1.
    // Comparing types alone would miss different contents. 1 against 1.0 fails on both, since the
    // dumps are "1" and "1.0".
    return stored.type() == value.type() && stored.dump() == value.dump();
}

// Creates missing parents first, recursively and each with mode 0700. EEXIST counts as success
// because another process may create the same folder at the same moment.
bool makeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    const auto parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !makeFolder(parent)) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}
} // namespace

// The lock is a separate file next to the data file, so it survives every rename that replaces the
// data file.
LiveUserDefaults::LiveUserDefaults(const std::string& domain, std::filesystem::path folder)
    : folder_(std::move(folder)),
      file_(folder_ / fileNameForDomain(domain)),
      lockFile_(folder_ / (fileNameForDomain(domain) + ".lock")) {}

std::filesystem::path LiveUserDefaults::defaultFolder() {
    if (auto folder = configFolder()) return *folder;
    // Settings are read and written on every run, so a process started
    // without HOME (by a service manager, say) still needs a folder: the home
    // the password database names, and failing that /tmp.
    std::string homeFolder;
    // Used only when configFolder() gives nothing.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) homeFolder = entry->pw_dir;
    if (homeFolder.empty()) homeFolder = "/tmp";
    return configFolderInHome(homeFolder);
}

// Packs seconds and nanoseconds into one nanosecond count, so a rewrite within the same second
// still changes the stamp. A file replaced by rename also changes its inode.
LiveUserDefaults::Stamp LiveUserDefaults::stampOf(const struct ::stat& info) {
    return Stamp{info.st_dev, info.st_ino,
                 static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec, info.st_size};
}

// Reads the whole file and sorts the result into one outcome. An absent file (ENOENT) returns the
// default Loaded with no values and no stamp. The stamp is recorded before parsing, so a corrupt
// file still has one.
LiveUserDefaults::Loaded LiveUserDefaults::load() const {
    Loaded result;
    // With O_NOFOLLOW a symbolic link at the path fails to open. That error is not in the
    // transient list, so the link is treated as unreadable.
    FileDescriptor fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) {
        const int error = errno;
        if (error == ENOENT) return result;
        logger().error("Cannot open " + file_.string() + ": " + errnoText(error));
        result.outcome = isTransient(error) ? LoadOutcome::failed : LoadOutcome::unreadable;
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        result.outcome = LoadOutcome::failed;
        return result;
    }
    // A directory can be opened read-only, so it is only rejected here, as unreadable.
    if (!S_ISREG(info.st_mode)) {
        result.outcome = LoadOutcome::unreadable;
        return result;
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            logger().error("Cannot read " + file_.string() + ": " + errnoText(error));
            result.outcome = isTransient(error) ? LoadOutcome::failed : LoadOutcome::unreadable;
            return result;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    result.stamp = stampOf(info);
    auto parsed = parseBoundedJSON(bytes);
    // Valid JSON that is not an object, such as an array or a bare string, counts as corrupt just
    // like text that does not parse.
    if (parsed.is_discarded() || !parsed.is_object()) {
        result.outcome = LoadOutcome::corrupt;
        return result;
    }
    for (auto& [key, value] : parsed.items()) result.values.emplace(key, std::move(value));
    result.outcome = LoadOutcome::loaded;
    return result;
}

void LiveUserDefaults::quarantine() const {
    std::filesystem::path aside = file_;
    aside += ".corrupt-" + utcTimestamp();
    for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n) {
        aside = file_;
        aside += ".corrupt-" + utcTimestamp() + "-" + std::to_string(n);
    }
    if (::rename(file_.c_str(), aside.c_str()) == 0) {
        logger().error("The defaults file " + file_.string() + " could not be read; moved it to " + aside.string() +
                       " and started from empty defaults");
    } else {
        logger().error("The defaults file " + file_.string() + " could not be read nor moved aside: " + errnoText(errno));
    }
}

// Used only while the writers' lock is held. It returns the values a write may build on, or none
// when the file must be left alone.
std::optional<LiveUserDefaults::Loaded> LiveUserDefaults::loadForChange() const {
    Loaded loaded = load();
    switch (loaded.outcome) {
    case LoadOutcome::loaded:
    case LoadOutcome::missing: return loaded;
    case LoadOutcome::corrupt:
    case LoadOutcome::unreadable:
        quarantine();
        // The rename failed and the bad file is still in place, so writing would destroy it.
        if (::access(file_.c_str(), F_OK) == 0) return std::nullopt;
        return Loaded{};
    case LoadOutcome::failed: return std::nullopt;
    }
    return std::nullopt;
}

void LiveUserDefaults::refreshIfChanged() const {
    // When nothing has been loaded yet, the load below always runs. Afterwards a cheap stat
    // decides. A vanished file gives no stamp, which equals the held stamp only if none was held.
    if (loadedOnce_) {
        struct stat info {};
        std::optional<Stamp> current;
        if (::stat(file_.c_str(), &info) == 0) {
            current = stampOf(info);
        }
        if (current == stamp_) return;
    }
    Loaded loaded = load();
    if (loaded.outcome == LoadOutcome::corrupt || loaded.outcome == LoadOutcome::unreadable) {
        // Decide under the writers' lock: a writer may just have replaced the file.
        if (!ensureFolder()) return;
        // Another process's write may have replaced the bad file since it was read. loadForChange
        // reloads it under the lock, so a good file is never moved aside. If the lock cannot be
        // taken, the cache is left as it was.
        FileDescriptor lock(::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!lock || ::flock(lock.get(), LOCK_EX) != 0) return;
        auto again = loadForChange();
        if (!again) return;
        loaded = std::move(*again);
    } else if (loaded.outcome == LoadOutcome::failed) {
        return;
    }
    values_ = std::move(loaded.values);
    stamp_ = loaded.stamp;
    loadedOnce_ = true;
}

bool LiveUserDefaults::ensureFolder() const {
    if (!makeFolder(folder_)) {
        logger().error("Cannot create the defaults folder " + folder_.string() + ": " + errnoText(errno));
        return false;
    }
    struct stat info {};
    // Tightens an existing folder that we own to 0700 if it gives group or others any access. A
    // folder owned by someone else is left as it is.
    if (::stat(folder_.c_str(), &info) == 0 && info.st_uid == ::getuid() && (info.st_mode & 077) != 0)
        ::chmod(folder_.c_str(), 0700);
    return true;
}

// Temporary files have names containing ".json.tmp-". A writer that is killed before renaming
// leaves one behind. Only regular files, not links, that were last written before changedBefore
// are removed, so a writer still at work keeps its file. Returns how many were removed. A folder
// that cannot be read gives 0.
std::size_t LiveUserDefaults::removeStaleWriteFiles(const std::filesystem::path& folder,
                                                   std::filesystem::file_time_type changedBefore) {
    std::size_t removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code entryError;
        if (name.find(".json.tmp-") == std::string::npos || !entry.is_regular_file(entryError) || entry.is_symlink(entryError))
            continue;
        const auto changed = std::filesystem::last_write_time(entry.path(), entryError);
        if (entryError || changed >= changedBefore) continue;
        if (std::filesystem::remove(entry.path(), entryError)) ++removed;
    }
    return removed;
}

bool LiveUserDefaults::writeFile(const Values& values, Stamp& stamp) const {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : values) object[key] = value;
    // Indented by 2, with non-ASCII text written as-is, and invalid UTF-8 replaced rather than
    // throwing.
    const std::string bytes = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    // The temporary sits in the same folder, so the rename below is atomic and readers see either
    // the whole old file or the whole new one.
    std::string temporary = file_.string() + ".tmp-XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) {
        logger().error("Cannot create a temporary defaults file in " + folder_.string() + ": " + errnoText(errno));
        return false;
    }
    // fsync before the rename ensures the new name never points at data that has not reached the
    // disk. errno is saved at once, because closing the descriptor may change it.
    const bool written = ::fchmod(fd.get(), 0600) == 0 && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    const int writeError = errno;
    fd.reset();
    if (!written || ::rename(temporary.c_str(), file_.c_str()) != 0) {
        logger().error("Cannot write the defaults file " + file_.string() + ": " + errnoText(written ? errno : writeError));
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    if (FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folder) ::fsync(folder.get());
    // The stamp is taken after the rename, so the caller's next refresh sees its own write as
    // unchanged and does not reload it.
    struct stat info {};
    if (::stat(file_.c_str(), &info) == 0) {
        stamp = stampOf(info);
    }
    return true;
}

// The order of steps matters. First the cache is refreshed. Then a change it already holds returns
// early. Then the cache is updated. Finally the change is applied once more to a copy reloaded
// under the lock, so keys that other processes wrote since the refresh are kept. The lock is
// released when the lock file's descriptor closes at return.
void LiveUserDefaults::change(std::string_view key, const std::optional<nlohmann::json>& value) {
    std::lock_guard guard(mutex_);
    const auto apply = [&](Values& values) {
        if (value) values[std::string(key)] = *value;
        else if (auto it = values.find(key); it != values.end()) values.erase(it);
    };
    refreshIfChanged();
    // Actions store the same settings on every run: a file that already
    // holds the change is left as it is (no rewrite, no fsync).
    const auto stored = values_.find(key);
    // A set counts as already stored only when the cached value matches exactly and a stamp of the
    // file is held. A removal counts when the key is absent.
    const bool alreadyStored = value ? stored != values_.end() && sameValue(stored->second, *value) && stamp_
                                     : stored == values_.end();
    if (loadedOnce_ && alreadyStored) return;
    // The change stays visible in this process even when it cannot be stored.
    apply(values_);

    if (!ensureFolder()) return;
    FileDescriptor lock(::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock) {
        logger().error("Cannot open the defaults lock " + lockFile_.string() + ": " + errnoText(errno));
        return;
    }
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            logger().error("Cannot lock " + lockFile_.string() + ": " + errnoText(errno));
            return;
        }
    }
    // Reloading after the lock is taken, not reusing values_, is what lets concurrent writers in
    // several processes lose no key.
    auto current = loadForChange();
    if (!current) {
        logger().error("Left " + file_.string() + " untouched: it could not be read");
        return;
    }
    apply(current->values);
    Stamp stamp;
    if (!writeFile(current->values, stamp)) return;
    // The cache is replaced only after a successful write. If the write fails, the cache keeps the
    // change applied above, while the file keeps its old contents.
    values_ = std::move(current->values);
    stamp_ = stamp;
    loadedOnce_ = true;
}

// Returns a copy of the stored JSON, taken after refreshing from the file.
std::optional<nlohmann::json> LiveUserDefaults::object(std::string_view key) const {
    std::lock_guard guard(mutex_);
    refreshIfChanged();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void LiveUserDefaults::set(std::string_view key, nlohmann::json value) { change(key, value); }

void LiveUserDefaults::remove(std::string_view key) { change(key, std::nullopt); }

// Keys come out in the map's sorted order.
std::vector<std::string> LiveUserDefaults::keys() const {
    std::lock_guard guard(mutex_);
    refreshIfChanged();
    std::vector<std::string> out;
    for (const auto& [key, value] : values_) out.push_back(key);
    return out;
}

// Each call builds a separate instance with its own cache and mutex. Instances share data only
// through the file and its lock.
std::shared_ptr<UserDefaults> makeLiveUserDefaults(const std::string& domain) {
    return std::make_shared<LiveUserDefaults>(domain, LiveUserDefaults::defaultFolder());
}

} // namespace navorel
