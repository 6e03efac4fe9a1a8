// The project's code runs downhill: no folder includes one that includes it back, directly or
// through others, and no piece of code includes another that includes it back.
//
// Every folder is a room of its own, a subfolder too (game/record, sim/host/standin): a subfolder
// may build on its parent, or its parent on it, never both. A header and its source are one piece
// of code: main_loop.cpp calling into session_recording.cpp, whose source includes main_loop.h,
// is a circle although neither header includes the other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One `#include "..."` line: the file it is in and the file it names, both from the project's
// root.
struct IncludeLine {
    std::string from;
    std::string named;
};

// The folders of the project's code, each read with all its subfolders.
const char* const kCodeFolders[] = {"plugin", "game",  "catalogue", "speech", "behaviour",
                                    "sim",    "bench", "fuzz",      "tests"};

std::string FolderOf(const std::string& file) {
    return fs::path(file).parent_path().generic_string();
}

// A header and its source, by their path without the extension.
std::string PieceOf(const std::string& file) {
    return (fs::path(file).parent_path() / fs::path(file).stem()).generic_string();
}

// The name between the quotes of an `#include "..."` line, or "" for any other line.
std::string QuotedInclude(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') {
        return "";
    }
    at = line.find_first_not_of(" \t", at + 1);
    constexpr char kInclude[] = "include";
    if (at == std::string::npos || line.compare(at, sizeof kInclude - 1, kInclude) != 0) {
        return "";
    }
    at = line.find_first_not_of(" \t", at + sizeof kInclude - 1);
    if (at == std::string::npos || line[at] != '"') {
        return "";
    }
    const std::size_t end = line.find('"', at + 1);
    return end == std::string::npos ? "" : line.substr(at + 1, end - at - 1);
}

// Every quoted include of the .h and .cpp files under `folders` of `root`, by the file it names:
// a name from the root, or else beside the including file. A name found in neither (a header the
// build makes) is left out.
std::vector<IncludeLine> ReadIncludeLines(const fs::path& root,
                                          const std::vector<std::string>& folders) {
    std::set<std::string> files;
    for (const std::string& folder : folders) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
                files.insert(entry.path().lexically_relative(root).generic_string());
            }
        }
    }
    std::vector<IncludeLine> lines;
    for (const std::string& file : files) {
        std::ifstream in(root / file);
        std::string line;
        while (std::getline(in, line)) {
            const std::string name = QuotedInclude(line);
            if (name.empty()) {
                continue;
            }
            const std::string beside =
                (fs::path(FolderOf(file)) / name).lexically_normal().generic_string();
            if (files.count(name) != 0) {
                lines.push_back({file, name});
            } else if (files.count(beside) != 0) {
                lines.push_back({file, beside});
            }
        }
    }
    return lines;
}

using Graph = std::map<std::string, std::set<std::string>>;

// The strongly connected parts of `graph`: each node's part, numbered (Tarjan).
std::map<std::string, int> PartsOf(const Graph& graph) {
    std::map<std::string, int> index;
    std::map<std::string, int> low;
    std::map<std::string, int> part;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    int next = 0;
    int parts = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        index[node] = low[node] = next++;
        stack.push_back(node);
        onStack.insert(node);
        const auto out = graph.find(node);
        if (out != graph.end()) {
            for (const std::string& to : out->second) {
                if (index.count(to) == 0) {
                    visit(to);
                    low[node] = std::min(low[node], low[to]);
                } else if (onStack.count(to) != 0) {
                    low[node] = std::min(low[node], index[to]);
                }
            }
        }
        if (low[node] == index[node]) {
            std::string member;
            do {
                member = stack.back();
                stack.pop_back();
                onStack.erase(member);
                part[member] = parts;
            } while (member != node);
            ++parts;
        }
    };
    for (const auto& [node, out] : graph) {
        if (index.count(node) == 0) {
            visit(node);
        }
    }
    return part;
}

// The shortest way from `from` to `to` in `graph`, both ends included; empty when there is none.
std::vector<std::string> ShortestWay(const Graph& graph, const std::string& from,
                                     const std::string& to) {
    std::map<std::string, std::string> cameFrom{{from, ""}};
    std::deque<std::string> queue{from};
    while (!queue.empty()) {
        const std::string node = queue.front();
        queue.pop_front();
        const auto out = graph.find(node);
        if (out == graph.end()) {
            continue;
        }
        for (const std::string& next : out->second) {
            if (next == to) {
                std::vector<std::string> way{to};
                for (std::string at = node; !at.empty(); at = cameFrom[at]) {
                    way.push_back(at);
                }
                std::reverse(way.begin(), way.end());
                return way;
            }
            if (cameFrom.emplace(next, node).second) {
                queue.push_back(next);
            }
        }
    }
    return {};
}

// A folder's include into a folder that includes it back: in each loop of folders, the
// direction with the fewest include lines runs uphill, taken out until no loop is left.
struct Uphill {
    std::string from;
    std::string to;
    std::vector<IncludeLine> lines;
    std::vector<std::string> wayBack;  // from `to` back to `from`
};
// Pieces of code that include each other round: the way from the first piece back to itself,
// and the include line of each step.
struct Circle {
    std::vector<std::string> pieces;
    std::vector<IncludeLine> lines;
};
struct LayerFindings {
    std::vector<Uphill> uphill;
    std::vector<Circle> circles;
};

std::vector<Uphill> FindUphill(const std::vector<IncludeLine>& lines) {
    std::map<std::pair<std::string, std::string>, std::vector<IncludeLine>> between;
    Graph graph;
    for (const IncludeLine& line : lines) {
        const std::string from = FolderOf(line.from);
        const std::string to = FolderOf(line.named);
        if (from != to) {
            between[{from, to}].push_back(line);
            graph[from].insert(to);
        }
    }
    std::vector<Uphill> uphill;
    for (;;) {
        const std::map<std::string, int> part = PartsOf(graph);
        const std::pair<std::string, std::string>* lightest = nullptr;
        for (const auto& [folders, folderLines] : between) {
            if (part.at(folders.first) != part.at(folders.second)) {
                continue;
            }
            if (lightest == nullptr ||
                std::make_tuple(folderLines.size(), folders) <
                    std::make_tuple(between.at(*lightest).size(), *lightest)) {
                lightest = &folders;
            }
        }
        if (lightest == nullptr) {
            return uphill;
        }
        const std::pair<std::string, std::string> folders = *lightest;
        graph[folders.first].erase(folders.second);
        uphill.push_back({folders.first, folders.second, between.at(folders),
                          ShortestWay(graph, folders.second, folders.first)});
        between.erase(folders);
    }
}

std::vector<Circle> FindCircles(const std::vector<IncludeLine>& lines) {
    Graph graph;
    std::map<std::pair<std::string, std::string>, IncludeLine> firstLine;
    for (const IncludeLine& line : lines) {
        const std::string from = PieceOf(line.from);
        const std::string to = PieceOf(line.named);
        if (from != to) {
            graph[from].insert(to);
            firstLine.emplace(std::make_pair(from, to), line);
        }
    }
    const std::map<std::string, int> part = PartsOf(graph);
    std::set<int> told;
    std::vector<Circle> circles;
    for (const auto& [piece, out] : graph) {
        // The first piece of each part that has a way back to itself; a part of one piece has
        // none, as no piece's own include counts.
        std::vector<std::string> way;
        for (const std::string& next : out) {
            if (part.at(next) != part.at(piece) || told.count(part.at(piece)) != 0) {
                continue;
            }
            std::vector<std::string> back = ShortestWay(graph, next, piece);
            if (way.empty() || back.size() + 1 < way.size()) {
                way = {piece};
                way.insert(way.end(), back.begin(), back.end());
            }
        }
        if (way.empty()) {
            continue;
        }
        told.insert(part.at(piece));
        Circle circle{way, {}};
        for (std::size_t step = 0; step + 1 < way.size(); ++step) {
            circle.lines.push_back(firstLine.at({way[step], way[step + 1]}));
        }
        circles.push_back(circle);
    }
    return circles;
}

LayerFindings CheckLayers(const std::vector<IncludeLine>& lines) {
    return {FindUphill(lines), FindCircles(lines)};
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " -> ") + name;
    }
    return text;
}

// What runs uphill, each include line named, as the failure shows it.
std::string Described(const LayerFindings& findings) {
    std::string text;
    for (const Uphill& step : findings.uphill) {
        text += step.from + " runs uphill into " + step.to + ", which includes it back (" +
                Joined(step.wayBack) + "):\n";
        for (const IncludeLine& line : step.lines) {
            text += "    " + line.from + " includes " + line.named + "\n";
        }
    }
    for (const Circle& circle : findings.circles) {
        text += "a circle of files: " + Joined(circle.pieces) + "\n";
        for (const IncludeLine& line : circle.lines) {
            text += "    " + line.from + " includes " + line.named + "\n";
        }
    }
    return text;
}

std::vector<std::string> UphillSteps(const LayerFindings& findings) {
    std::vector<std::string> steps;
    for (const Uphill& step : findings.uphill) {
        steps.push_back(step.from + " -> " + step.to);
    }
    return steps;
}

std::vector<std::string> CircleWays(const LayerFindings& findings) {
    std::vector<std::string> ways;
    for (const Circle& circle : findings.circles) {
        ways.push_back(Joined(circle.pieces));
    }
    return ways;
}

TEST(IncludeLayersTest, TheCheckerNamesWhatRunsUphillAndEveryCircle) {
    struct Case {
        const char* what;
        std::vector<IncludeLine> lines;
        std::vector<std::string> uphill;
        std::vector<std::string> circles;
    };
    const Case cases[] = {
        {"rooms that run downhill, a subfolder building on its parent",
         {{"top/a.cpp", "top/a.h"},
          {"top/a.h", "low/b.h"},
          {"top/a.cpp", "low/sub/c.h"},
          {"low/sub/c.h", "low/d.h"},
          {"low/sub/c.cpp", "low/b.h"}},
         {},
         {}},
        {"two folders that include each other: the lighter way is uphill",
         {{"low/b.h", "top/a.h"}, {"top/a.cpp", "low/c.h"}, {"top/e.cpp", "low/f.h"}},
         {"low -> top"},
         {}},
        {"a parent and its subfolder that include each other",
         {{"game/native_call.h", "game/record/recorder.h"},
          {"game/record/recorder.cpp", "game/host.h"},
          {"game/record/recorder.cpp", "game/platform.h"}},
         {"game -> game/record"},
         {}},
        {"three folders round: the one include back is uphill",
         {{"a/x.h", "b/y.h"},
          {"a/x2.h", "b/y.h"},
          {"b/y.h", "c/z.h"},
          {"b/y2.h", "c/z.h"},
          {"c/z.cpp", "a/w.h"}},
         {"c -> a"},
         {}},
        {"three files of one folder in a circle",
         {{"room/p.h", "room/q.h"}, {"room/q.h", "room/r.h"}, {"room/r.h", "room/p.h"}},
         {},
         {"room/p -> room/q -> room/r -> room/p"}},
        {"two sources that call into each other through their headers",
         {{"room/main_loop.cpp", "room/main_loop.h"},
          {"room/main_loop.cpp", "room/session.h"},
          {"room/session.cpp", "room/session.h"},
          {"room/session.cpp", "room/main_loop.h"}},
         {},
         {"room/main_loop -> room/session -> room/main_loop"}},
        {"a circle of files across two folders is both",
         {{"a/p.h", "b/q.h"}, {"b/q.h", "a/p.h"}, {"a/r.h", "b/q.h"}},
         {"b -> a"},
         {"a/p -> b/q -> a/p"}},
        {"two loops apart, each told",
         {{"a/x.h", "b/y.h"},
          {"a/x2.h", "b/y.h"},
          {"b/y.cpp", "a/v.h"},
          {"c/x.h", "d/y.h"},
          {"d/y.cpp", "c/v.h"},
          {"d/y2.cpp", "c/v.h"}},
         {"b -> a", "c -> d"},
         {}},
    };
    for (const Case& c : cases) {
        const LayerFindings findings = CheckLayers(c.lines);
        EXPECT_EQ(UphillSteps(findings), c.uphill) << c.what << "\n" << Described(findings);
        EXPECT_EQ(CircleWays(findings), c.circles) << c.what << "\n" << Described(findings);
    }
}

TEST(IncludeLayersTest, TheUphillReportNamesEachLineAndTheWayBack) {
    const LayerFindings findings = CheckLayers({{"low/b.h", "top/t.h"},
                                                {"top/a.cpp", "mid/m.h"},
                                                {"top/a2.cpp", "mid/m.h"},
                                                {"mid/m.h", "low/b.h"}});
    EXPECT_EQ(Described(findings),
              "low runs uphill into top, which includes it back (top -> mid -> low):\n"
              "    low/b.h includes top/t.h\n");
}

TEST(IncludeLayersTest, TheReaderTakesEachQuotedIncludeByTheFileItNames) {
    // The process's own folder: two test runs at once do not share it.
    const fs::path root =
        fs::temp_directory_path() / ("brimmaloch_include_layers_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "room" / "sub");
    fs::create_directories(root / "other");
    const auto write = [&](const char* file, const char* text) {
        std::ofstream(root / file) << text;
    };
    write("room/a.cpp",
          "#include \"room/a.h\"\n"
          "#include <vector>\n"
          "  #  include \"other/b.h\"  // spaced\n"
          "// #include \"other/c.h\"\n"
          "#include \"made_by_the_build.h\"\n"
          "#include \"sub/d.h\"\n");
    write("room/a.h", "#pragma once\n");
    write("room/sub/d.h", "#include \"e.h\"\n");
    write("room/sub/e.h", "");
    write("other/b.h", "#include \"room/sub/d.h\"\n");
    write("other/c.h", "");
    write("other/notes.txt", "#include \"room/a.h\"\n");
    std::vector<std::string> found;
    for (const IncludeLine& line : ReadIncludeLines(root, {"room", "other"})) {
        found.push_back(line.from + " includes " + line.named);
    }
    fs::remove_all(root);
    EXPECT_EQ(found, (std::vector<std::string>{
                         "other/b.h includes room/sub/d.h",
                         "room/a.cpp includes room/a.h",
                         "room/a.cpp includes other/b.h",
                         "room/a.cpp includes room/sub/d.h",
                         "room/sub/d.h includes room/sub/e.h",
                     }));
}

TEST(IncludeLayersTest, TheProjectRunsDownhill) {
    const fs::path root = BRIMMALOCH_SOURCE_DIR;
    const std::vector<std::string> folders(std::begin(kCodeFolders), std::end(kCodeFolders));
    const std::vector<IncludeLine> lines = ReadIncludeLines(root, folders);
    for (const std::string& folder : folders) {
        EXPECT_TRUE(std::any_of(
            lines.begin(), lines.end(),
            [&](const IncludeLine& line) { return line.from.rfind(folder + "/", 0) == 0; }))
            << "no include read in " << folder << "/";
    }

    const LayerFindings findings = CheckLayers(lines);
    EXPECT_TRUE(findings.uphill.empty() && findings.circles.empty()) << Described(findings);
}

}  // namespace
