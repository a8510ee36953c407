/*
 * Checks a folder of library and model files against a recorded list of SHA-256 digests and turns
 * the first problem found into a sentence for the user. The check goes from cheap to costly: first
 * the state of each file, then the list, and last the contents, which are hashed only when the
 * cache holds no digest for the file's present state. The cache is read once before the hashing
 * and written back after it, so no state stays in memory between calls. A cache that fails to load
 * or save changes only how much is read. The functions that build sentences touch no files and
 * work from the returned problem and the folder's name alone.
 */
#include "platform/speech/speech_runtime.h"

#include "platform/speech/sha256.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tx::SpeechRuntime {

namespace {

std::string quoted(const std::string& text)
{
    return "\u201C" + text + "\u201D";
}

// What tells one state of a file from another without reading it. The change time moves with
// every write and every touch, which a program cannot set back.
struct Signature {
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;

    friend bool operator==(const Signature&, const Signature&) = default;
};

// Times become whole nanoseconds, so two signatures compare exactly, without the rounding a
// floating-point time would bring. 64 bits hold such a count until the year 2262.
Signature signatureOf(const struct stat& s)
{
    return {std::int64_t(s.st_size), std::int64_t(s.st_mtim.tv_sec) * 1'000'000'000 + s.st_mtim.tv_nsec,
        std::int64_t(s.st_ctim.tv_sec) * 1'000'000'000 + s.st_ctim.tv_nsec, std::uint64_t(s.st_ino),
        std::uint64_t(s.st_dev)};
}

struct Cached {
    Signature signature;
    std::string digest;
};

constexpr const char* cacheHeader = "tavrix speech runtime digests 1";
// Files of other runtimes are kept up to this many.
constexpr std::size_t mostCached = 64;

// Digests are compared as text, so only the lower-case form passes. A listed digest with an
// upper-case letter is skipped, and its file then counts as unlisted.
bool isDigest(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Reads a small text file whole; false when it cannot be opened or read, or holds more than
// `largest` bytes (then *size is its size).
bool readSmall(const std::string& path, std::int64_t largest, std::string& text, std::string* reason,
    std::int64_t* size = nullptr)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = std::strerror(errno);
        return false;
    }
    struct stat s { };
    // The size is tested before reading, so a huge file costs nothing. If fstat itself fails, the
    // zeroed struct reports size 0, which a caller can tell from a file that is too large.
    if (::fstat(fd, &s) != 0 || s.st_size > largest) {
        if (size)
            *size = std::int64_t(s.st_size);
        ::close(fd);
        return false;
    }
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (reason)
                *reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buffer, std::size_t(n));
        // The file may grow after fstat, so the limit is applied again to the bytes that really
        // arrived.
        if (std::int64_t(text.size()) > largest) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

// A cache that is missing, too large or headed by another line gives an empty map, which only
// makes the caller hash every file again. A change to the line format needs a new header text, or
// old entries would be read by the new rules.
std::map<std::string, Cached> readCache(const std::string& cacheFile)
{
    std::map<std::string, Cached> cache;
    std::string text;
    if (cacheFile.empty() || !readSmall(cacheFile, 1'000'000, text, nullptr))
        return cache;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != cacheHeader)
        return cache;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Cached c;
        fields >> c.digest >> c.signature.size >> c.signature.modified >> c.signature.changed
            >> c.signature.inode >> c.signature.device;
        std::string path;
        // The path comes last and is taken to the end of the line after exactly one space, so a
        // path with blanks in it survives. A line that doesn't fit is skipped and the others still
        // count.
        if (!fields || fields.get() != ' ' || !std::getline(fields, path) || path.empty()
            || !isDigest(c.digest))
            continue;
        cache[path] = c;
    }
    return cache;
}

void writeCache(const std::string& cacheFile, const std::map<std::string, Cached>& cache)
{
    std::string text = std::string(cacheHeader) + '\n';
    std::size_t kept = 0;
    for (const auto& [path, c] : cache) {
        // Entries of files that have gone or changed are dropped.
        struct stat s { };
        // The map is walked in path order, so once 64 entries are kept the later paths are the
        // ones left out.
        if (kept == mostCached || ::stat(path.c_str(), &s) != 0 || !(signatureOf(s) == c.signature))
            continue;
        std::ostringstream line;
        line << c.digest << ' ' << c.signature.size << ' ' << c.signature.modified << ' '
             << c.signature.changed << ' ' << c.signature.inode << ' ' << c.signature.device << ' ' << path
             << '\n';
        text += line.str();
        ++kept;
    }
    // The new cache is written beside the old one and renamed over it, so a reader sees either the
    // old file or the new one, not half of one. The process number keeps two processes out of each
    // other's temporary file.
    const std::string temporary = cacheFile + '.' + std::to_string(::getpid()) + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A short write counts as a failure: the temporary file is removed and the old cache stays as
    // it was.
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), cacheFile.c_str()) != 0)
        ::unlink(temporary.c_str());
}

// The digest of an open file, read to its end.
std::optional<std::string> digestOf(int fd, std::string* reason)
{
    // Reading starts at the descriptor's present position, so the caller must pass one that has
    // just been opened. The caller also closes it, on failure too.
    Sha256 hash;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (reason)
                *reason = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        hash.add(buffer.data(), std::size_t(n));
    }
    return Sha256::hex(hash.finish());
}

// "2.1 GB", "4 MB": whole units from ten of them up, tenths below; no locale.
std::string amount(std::int64_t bytes)
{
    const char* unit = "bytes";
    std::int64_t scale = 1;
    for (const auto& [name, size] :
        {std::pair {"GB", 1'000'000'000LL}, std::pair {"MB", 1'000'000LL}, std::pair {"kB", 1'000LL}})
        if (bytes >= size) {
            unit = name;
            scale = size;
            break;
        }
    // The size in tenths of the unit, rounded to the nearest: 2,140,000,000 bytes give
    // (2,140,000,000 + 50,000,000) / 100,000,000 = 21, shown as "2.1 GB". Plain bytes are only
    // multiplied by ten, so that the division below gives them back.
    const std::int64_t tenths = scale >= 10 ? (bytes + scale / 20) / (scale / 10) : bytes * 10;
    std::string text = std::to_string(tenths / 10);
    // From ten units up the tenths are cut off, not rounded: 12,600,000 bytes give 126 tenths and
    // read "12 MB".
    if (tenths < 100 && tenths % 10 != 0 && scale > 1)
        text += '.' + std::to_string(tenths % 10);
    return text + ' ' + unit;
}

// The digest list is not among `files`, so its name falls through to its own limit.
std::int64_t largestOf(const std::string& name)
{
    for (const File& f : files)
        if (name == f.name)
            return f.largest;
    return largestList;
}

} // namespace

std::optional<std::string> fileDigest(const std::string& path, std::string* reason)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = std::strerror(errno);
        return std::nullopt;
    }
    std::optional<std::string> digest = digestOf(fd, reason);
    ::close(fd);
    return digest;
}

std::optional<Problem> check(const std::string& folder, const std::string& cacheFile)
{
    const std::string base = folder + '/';
    // Every file there, readable and of a sane size, before a byte of any is read.
    std::vector<std::string> paths;
    for (const File& f : files) {
        const std::string path = base + f.name;
        struct stat s { };
        if (::stat(path.c_str(), &s) != 0) {
            // Only a refused permission counts as unreadable here; every other failure of stat is
            // reported as a missing file.
            if (errno == EACCES)
                return Problem {Problem::Kind::unreadable, f.name, std::strerror(errno)};
            return Problem {Problem::Kind::missing, f.name};
        }
        if (!S_ISREG(s.st_mode))
            return Problem {Problem::Kind::missing, f.name};
        if (s.st_size > f.largest)
            return Problem {Problem::Kind::tooLarge, f.name, {}, std::int64_t(s.st_size)};
        // Opening is the real test of whether this account may read the file. The descriptor is
        // closed at once, and the file is opened again when its turn for hashing comes.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Problem {Problem::Kind::unreadable, f.name, std::strerror(errno)};
        ::close(fd);
        paths.push_back(path);
    }

    // The digests install-deps recorded.
    std::string list, reason;
    std::int64_t listSize = 0;
    struct stat listStat { };
    if (::stat((base + digestList).c_str(), &listStat) != 0 || !S_ISREG(listStat.st_mode))
        return Problem {Problem::Kind::unlisted, digestList};
    if (!readSmall(base + digestList, largestList, list, &reason, &listSize)) {
        if (listSize > largestList)
            return Problem {Problem::Kind::tooLarge, digestList, {}, listSize};
        return Problem {Problem::Kind::unreadable, digestList, reason};
    }
    // Names from the list mapped to their digests. If a name is listed twice, the later line wins.
    std::map<std::string, std::string> listed;
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        // "<digest>  <name>", or "<digest> *<name>" for a file read as binary.
        if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*'))
            continue;
        const std::string digest = line.substr(0, 64);
        if (isDigest(digest))
            listed[line.substr(66)] = digest;
    }

    std::map<std::string, Cached> cache = readCache(cacheFile);
    bool learned = false;
    std::optional<Problem> found;
    for (std::size_t i = 0; i < files.size() && !found; ++i) {
        const std::string name = files[i].name;
        const auto expected = listed.find(name);
        if (expected == listed.end()) {
            found = Problem {Problem::Kind::unlisted, name};
            break;
        }
        const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
        struct stat s { };
        if (fd < 0 || ::fstat(fd, &s) != 0) {
            found = Problem {Problem::Kind::unreadable, name, std::strerror(errno)};
            if (fd >= 0)
                ::close(fd);
            break;
        }
        // The file may have changed since it was first looked at: its size is checked again on
        // what is read.
        if (s.st_size > files[i].largest) {
            ::close(fd);
            found = Problem {Problem::Kind::tooLarge, name, {}, std::int64_t(s.st_size)};
            break;
        }
        // Taken from the open descriptor and not from the path, so it describes the very file that
        // is hashed below, even if another is renamed into its place meanwhile.
        const Signature signature = signatureOf(s);
        char resolved[PATH_MAX];
        // The resolved path is the key, so a file reached through different links has one entry.
        // If it can't be resolved, the path as given serves.
        const std::string key = ::realpath(paths[i].c_str(), resolved) ? std::string(resolved) : paths[i];
        std::string digest;
        if (const auto c = cache.find(key); c != cache.end() && c->second.signature == signature) {
            digest = c->second.digest;
        } else {
            std::string why;
            const std::optional<std::string> read = digestOf(fd, &why);
            if (!read) {
                ::close(fd);
                found = Problem {Problem::Kind::unreadable, name, why};
                break;
            }
            digest = *read;
            // Stored before the comparison, so a damaged file is remembered too: the next check
            // reports it again without reading it, until its signature changes.
            cache[key] = {signature, digest};
            learned = true;
        }
        ::close(fd);
        if (digest != expected->second)
            found = Problem {Problem::Kind::damaged, name};
    }
    // Runs even when a problem ended the loop, so the files hashed before it needn't be read
    // again. If every digest came from the cache, the file is left alone.
    if (learned && !cacheFile.empty())
        writeCache(cacheFile, cache);
    return found;
}

std::string incomplete(const std::string& what, const std::string& folder)
{
    return "The English speech recognizer is incomplete: " + what + " in " + quoted(folder) + ". " + fix;
}

std::string crashedLoading(const std::string& file, const std::string& folder)
{
    const std::string what = file == encoderFile ? "its model (" + quoted(encoderFile) + ", "
            + quoted(decoderFile) + " and " + quoted(tokensFile) + ")"
                                                 : quoted(file);
    return "The English speech recognizer stopped while it was loading " + what + " in " + quoted(folder)
        + ". " + fix;
}

std::string sentence(const Problem& problem, const std::string& folder)
{
    const std::string file = quoted(problem.file), where = " in " + quoted(folder);
    switch (problem.kind) {
    case Problem::Kind::missing:
        return incomplete(file + " is missing", folder);
    case Problem::Kind::unreadable:
        // `fix` is joined on in mid-sentence: its first letter is dropped and a small "r" put in
        // its place, giving "or run scripts/install-deps". Its text must therefore go on beginning
        // with "Run".
        return "The English speech recognizer can't read " + file + where + " ("
            + (problem.reason.empty() ? std::string("it can't be opened") : problem.reason)
            + "). Make it readable for your account, or r" + std::string(fix).substr(1);
    case Problem::Kind::tooLarge:
        // A tokens.txt of 5,300,000 bytes reads "is 5.3 MB, far more than such a file holds (at
        // most 4 MB)".
        return "The English speech recognizer is damaged: " + file + where + " is " + amount(problem.size)
            + ", far more than such a file holds (at most " + amount(largestOf(problem.file)) + "). " + fix;
    case Problem::Kind::unlisted:
        // Two cases share this kind: the list itself is absent, or it is there but has no usable
        // line for the file. The name in the problem tells them apart.
        if (problem.file == digestList)
            return "The English speech recognizer" + where + " was installed without its list of digests ("
                + file + "), so Tavrix can't check that its files are whole and doesn't load them. " + fix;
        return "The English speech recognizer's list of digests (" + quoted(digestList) + where
            + ") doesn't name " + file + ", so Tavrix can't check it and doesn't load it. " + fix;
    // Leaves the switch for the return below it, so that the function ends in a return whatever
    // the kind.
    case Problem::Kind::damaged:
        break;
    }
    return "The English speech recognizer is damaged: " + file + where
        + " is not the file scripts/install-deps installed. " + fix;
}

} // namespace tx::SpeechRuntime
