// The files brimmaloch-sim reads and writes, kept apart and written whole or not at all.
//
// A command names its files once, each with what it does with it: the scenario or recording it
// plays, the Brimmaloch.ini it plays under, the files it writes (--timeline, --log, --record,
// import's -o). Before anything is read or written, no written file may be another one or an
// input, by any name or link (the same device and inode when it exists, the same real path when
// it does not yet), and no name may be a folder. The written files are made only once the run
// has all of them: each regular file goes to a hidden file beside its target, and only when
// every one is written whole are they renamed over their targets, so a refused or failed command
// leaves every file as it was. A device or a pipe (/dev/stdout, /dev/null, a terminal) is written
// as the stream it is; a write that fails there (/dev/full) fails the command too.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// What a command does with a file it is given.
enum class FileUse { Scenario, Recording, Settings, Written };

// A file named on the command line: the option that names it ("" for the command's own
// argument), what the command does with it, and its path as given ("" when it was not given).
struct CommandFile {
    std::string option;
    FileUse use = FileUse::Written;
    std::string path;
};

// The words that name the file's role in a message: "the scenario file", "the recording", "the
// --ini file", "the --log file".
std::string RoleOf(const CommandFile& file);

// Why the command cannot go on with `files`, if it cannot: a folder or a disk where a file is
// needed, an --ini that cannot be read, a file to write in a folder that is not there or cannot
// be written, a written file that is another of the files, a recording given as a scenario.
// The scenario and the recording are otherwise left to their readers, which tell more.
std::optional<std::string> RefuseCommandFiles(const std::vector<CommandFile>& files);

// A written file's whole contents, once the command has them.
struct FileContents {
    const CommandFile& file;
    std::string_view text;
};

// Writes every file given (a path of "" is skipped): the regular ones beside their targets
// first, then the streams, then each regular one renamed over its target. Why it failed, if it
// did: nothing of the regular files is then left behind, and their targets are as they were.
std::optional<std::string> WriteCommandFiles(const std::vector<FileContents>& contents);

// Refuses an empty name for a file, the value of an option or a command's own, named as the user
// wrote it, with how it is given: `--timeline: give the SVG file to write, e.g. --timeline
// run.svg`, `run: give the scenario file to play, e.g. brimmaloch-sim run scenarios/ride.json`.
CLI::Validator FileNameRule(const std::string& name, const std::string& what,
                            const std::string& usage);

}  // namespace sim
