#include "sim/command/command_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <utility>

#include "game/record/recording_format.h"
#include "sim/command/command_line.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// What a name leads to, following its links.
enum class Kind {
    Missing,         // nothing yet: the file will be made in its folder
    Regular,         // a file, replaced whole
    Folder,          // never a file
    Disk,            // a block device: never written
    Stream,          // a character device, a pipe or a socket, written as it is
    StandardOutput,  // the command's own standard output or error, under another name
    StandardError,
    Unusable,  // cannot be reached: `problem` says why
};

struct Place {
    Kind kind = Kind::Unusable;
    struct stat status {};
    // Missing and Regular: the file itself, its links followed, where it is made or replaced.
    fs::path target;
    std::string problem;
};

bool SameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool IsDescriptor(const struct stat& status, int descriptor) {
    struct stat open {};
    return fstat(descriptor, &open) == 0 && SameFile(status, open);
}

// The name with its links followed as far as they lead, for a name that leads to nothing yet: a
// link to a file still to be made makes that file.
fs::path FollowLinks(fs::path path) {
    std::error_code error;
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++hop) {
        const fs::path next = fs::read_symlink(path, error);
        if (error) {
            break;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return fs::weakly_canonical(fs::absolute(path, error), error);
}

Place Locate(const std::string& path) {
    Place place;
    if (stat(path.c_str(), &place.status) == 0) {
        std::error_code error;
        if (S_ISDIR(place.status.st_mode)) {
            place.kind = Kind::Folder;
        } else if (IsDescriptor(place.status, STDOUT_FILENO)) {
            place.kind = Kind::StandardOutput;
        } else if (IsDescriptor(place.status, STDERR_FILENO)) {
            place.kind = Kind::StandardError;
        } else if (S_ISREG(place.status.st_mode)) {
            place.kind = Kind::Regular;
            place.target = fs::canonical(path, error);
        } else if (S_ISBLK(place.status.st_mode)) {
            place.kind = Kind::Disk;
        } else {
            place.kind = Kind::Stream;
        }
        return place;
    }
    const int error = errno;
    // ENOTDIR: a file where a folder on the way should be, which the folder's check names.
    if (error != ENOENT && error != ENOTDIR) {
        place.problem = error == ELOOP ? "a loop of symbolic links" : ErrorText(error);
        return place;
    }
    place.target = FollowLinks(path);
    const fs::path folder = place.target.parent_path();
    struct stat folderStatus {};
    if (stat(folder.c_str(), &folderStatus) != 0) {
        place.problem = "there is no folder " + folder.string();
    } else if (!S_ISDIR(folderStatus.st_mode)) {
        place.problem = folder.string() + " is not a folder";
    } else {
        place.kind = Kind::Missing;
    }
    return place;
}

// Why a file to write cannot be written where it is named, if it cannot.
std::optional<std::string> RefuseWritten(const Place& place) {
    switch (place.kind) {
        case Kind::Folder:
            return std::string("is a folder; give a file in it");
        case Kind::Disk:
            return std::string("is a disk, not a file");
        case Kind::Unusable:
            return "cannot be written: " + place.problem;
        case Kind::Regular:
            if (access(place.target.c_str(), W_OK) != 0) {
                return "cannot be written: " + ErrorText(errno);
            }
            break;
        case Kind::Missing:
        case Kind::Stream:
        case Kind::StandardOutput:
        case Kind::StandardError:
            break;
    }
    // A regular file is written beside its target first: its folder must take a new file.
    if (place.kind == Kind::Missing || place.kind == Kind::Regular) {
        const fs::path folder = place.target.parent_path();
        if (access(folder.c_str(), W_OK | X_OK) != 0) {
            return "cannot be written: its folder " + folder.string() + " takes no new file (" +
                   ErrorText(errno) + ")";
        }
    }
    return std::nullopt;
}

std::optional<std::string> RefuseSettings(const Place& place) {
    switch (place.kind) {
        case Kind::Folder:
            return std::string("is a folder, not a settings file");
        case Kind::Missing:
            return std::string("no such file");
        case Kind::Unusable:
            return "cannot be read: " + place.problem;
        case Kind::Regular:
            if (access(place.target.c_str(), R_OK) != 0) {
                return "cannot be read: " + ErrorText(errno);
            }
            break;
        case Kind::Disk:
        case Kind::Stream:
        case Kind::StandardOutput:
        case Kind::StandardError:
            // The plugin reads its settings again at each reload: a device or a pipe would give
            // nothing the second time, or never end.
            if (!S_ISREG(place.status.st_mode)) {
                return std::string("not a regular file");
            }
            break;
    }
    return std::nullopt;
}

bool EndsWithRecordingExtension(const std::string& path) {
    const std::string extension = fs::path(path).extension().string();
    if (extension.size() != 6) {
        return false;
    }
    std::string lower;
    for (const char letter : extension) {
        lower += static_cast<char>(letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter);
    }
    return lower == ".bmrec";
}

bool StartsWithRecordingMagic(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char start[recording::kMagic.size()] = {};
    in.read(start, static_cast<std::streamsize>(sizeof start));
    return in.gcount() == static_cast<std::streamsize>(sizeof start) &&
           std::memcmp(start, recording::kMagic.data(), sizeof start) == 0;
}

// A recording made in the game, given to `run`: its bytes are no JSON, and `replay` plays it.
std::optional<std::string> RefuseScenario(const std::string& path, const Place& place) {
    if (place.kind == Kind::Regular &&
        (EndsWithRecordingExtension(path) || StartsWithRecordingMagic(path))) {
        return "is a recording, not a scenario file; play it with: brimmaloch-sim replay " + path;
    }
    return std::nullopt;
}

// Whether a file written to `place` replaces what is there: a file to compare with the others.
bool Replaces(const Place& place) {
    return place.kind == Kind::Missing || place.kind == Kind::Regular;
}

// Whether two names lead to one file: the same device and inode when it exists, the same real
// path when it is still to be made.
bool SamePlace(const Place& one, const Place& other) {
    const bool oneExists = one.kind != Kind::Missing && one.kind != Kind::Unusable;
    const bool otherExists = other.kind != Kind::Missing && other.kind != Kind::Unusable;
    if (oneExists && otherExists) {
        return SameFile(one.status, other.status);
    }
    return !oneExists && !otherExists && !one.target.empty() && one.target == other.target;
}

std::string Named(const CommandFile& file) {
    return (file.option.empty() ? "" : file.option + " ") + file.path;
}

bool WriteAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A regular file written whole beside its target, waiting to be renamed over it.
struct AsideFile {
    const CommandFile* file = nullptr;
    fs::path path;
    fs::path target;
};

// The hidden name beside `name` in `folder`, the `made`th of this process: a dot, the name and a
// tag of the command's own. A name too long for that keeps only as much of itself as leaves the
// hidden name no longer than it, so that the hidden name fits wherever the name does.
std::string AsideName(const fs::path& folder, const std::string& name, int made) {
    const std::string tag = ".brimmaloch-" + std::to_string(getpid()) + "-" + std::to_string(made);
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    const size_t limit = longest > 0 ? static_cast<size_t>(longest) : 255;
    std::string hidden = "." + name;
    if (hidden.size() + tag.size() > limit) {
        hidden.resize(name.size() > tag.size() ? name.size() - tag.size() : 1);
    }
    return hidden + tag;
}

// Writes `text` into a new hidden file in the target's folder, with the permissions of the file
// it replaces. Nullopt, and nothing left behind, if it cannot.
std::optional<AsideFile> WriteAside(const CommandFile& file, const Place& place,
                                    std::string_view text, int& error) {
    static int made = 0;
    const fs::path folder = place.target.parent_path();
    const std::string name = place.target.filename().string();
    for (;;) {
        AsideFile aside{&file, folder / AsideName(folder, name, made++), place.target};
        const int descriptor =
            open(aside.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            error = errno;
            return std::nullopt;
        }
        const bool whole = (place.kind != Kind::Regular ||
                            fchmod(descriptor, place.status.st_mode & 07777) == 0) &&
                           WriteAll(descriptor, text) && fsync(descriptor) == 0;
        error = errno;
        if (close(descriptor) != 0 && whole) {
            error = errno;
        } else if (whole) {
            return aside;
        }
        unlink(aside.path.c_str());
        return std::nullopt;
    }
}

// A device or a pipe, written as the stream it is. A named pipe is opened without waiting for a
// reader: with none, there is nobody to take the text (ENXIO). Once open, the writes wait for the
// reader as a pipe's do.
bool WriteStream(const std::string& path, std::string_view text, int& error) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return false;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno;
        close(descriptor);
        return false;
    }
    const bool whole = WriteAll(descriptor, text);
    error = errno;
    if (close(descriptor) != 0 && whole) {
        error = errno;
        return false;
    }
    return whole;
}

bool WriteStandard(std::ostream& stream, std::string_view text) {
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    stream.flush();
    return static_cast<bool>(stream) && std::fflush(nullptr) == 0;
}

void Discard(const std::vector<AsideFile>& asides) {
    for (const AsideFile& aside : asides) {
        unlink(aside.path.c_str());
    }
}

}  // namespace

std::string RoleOf(const CommandFile& file) {
    switch (file.use) {
        case FileUse::Scenario:
            return "the scenario file";
        case FileUse::Recording:
            return "the recording";
        case FileUse::Settings:
        case FileUse::Written:
            break;
    }
    return "the " + file.option + " file";
}

std::optional<std::string> RefuseCommandFiles(const std::vector<CommandFile>& files) {
    std::vector<Place> places;
    for (const CommandFile& file : files) {
        places.push_back(file.path.empty() ? Place{} : Locate(file.path));
        if (file.path.empty()) {
            continue;
        }
        const Place& place = places.back();
        std::optional<std::string> refusal;
        switch (file.use) {
            case FileUse::Scenario:
                refusal = RefuseScenario(file.path, place);
                break;
            case FileUse::Recording:
                break;
            case FileUse::Settings:
                refusal = RefuseSettings(place);
                break;
            case FileUse::Written:
                refusal = RefuseWritten(place);
                break;
        }
        if (refusal) {
            return Named(file) + ": " + *refusal;
        }
    }
    for (std::size_t written = 0; written < files.size(); ++written) {
        if (files[written].use != FileUse::Written || files[written].path.empty() ||
            !Replaces(places[written])) {
            continue;
        }
        for (std::size_t other = 0; other < files.size(); ++other) {
            if (other != written && !files[other].path.empty() &&
                (other < written || files[other].use != FileUse::Written) &&
                SamePlace(places[written], places[other])) {
                return Named(files[written]) + ": that is " + RoleOf(files[other]) +
                       "; give another file";
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> WriteCommandFiles(const std::vector<FileContents>& contents) {
    // What already went out on standard output (the trace, the calls) must have gone out whole.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        return std::string("standard output: cannot be written");
    }
    std::vector<AsideFile> asides;
    std::vector<const FileContents*> streams;
    for (const FileContents& content : contents) {
        if (content.file.path.empty()) {
            continue;
        }
        const Place place = Locate(content.file.path);
        if (const std::optional<std::string> refusal = RefuseWritten(place)) {
            Discard(asides);
            return Named(content.file) + ": " + *refusal;
        }
        if (!Replaces(place)) {
            streams.push_back(&content);
            continue;
        }
        int error = 0;
        std::optional<AsideFile> aside = WriteAside(content.file, place, content.text, error);
        if (!aside) {
            Discard(asides);
            return Named(content.file) + ": cannot be written: " + ErrorText(error);
        }
        asides.push_back(std::move(*aside));
    }
    for (const FileContents* content : streams) {
        const Place place = Locate(content->file.path);
        int error = 0;
        const bool whole = place.kind == Kind::StandardOutput
                               ? WriteStandard(std::cout, content->text)
                           : place.kind == Kind::StandardError
                               ? WriteStandard(std::cerr, content->text)
                               : WriteStream(content->file.path, content->text, error);
        if (!whole) {
            Discard(asides);
            const int cause = error != 0 ? error : errno;
            return Named(content->file) + ": cannot be written: " +
                   (cause == ENXIO && S_ISFIFO(place.status.st_mode)
                        ? std::string("a named pipe that nothing reads")
                        : ErrorText(cause));
        }
    }
    for (std::size_t index = 0; index < asides.size(); ++index) {
        if (std::rename(asides[index].path.c_str(), asides[index].target.c_str()) != 0) {
            const int error = errno;
            Discard(std::vector<AsideFile>(asides.begin() + static_cast<std::ptrdiff_t>(index),
                                           asides.end()));
            return Named(*asides[index].file) + ": cannot be written: " + ErrorText(error);
        }
    }
    return std::nullopt;
}

CLI::Validator FileNameRule(const std::string& name, const std::string& what,
                            const std::string& usage) {
    return CLI::Validator(
        [name, what, usage](std::string& text) {
            if (text.empty()) {
                throw RefusedValue(name + ": give " + what + ", e.g. " + usage);
            }
            return std::string();
        },
        "", "file name");
}

}  // namespace sim
