#include "sim/command/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "game/social_events.h"

namespace sim {
namespace {

// The riding cool-downs and windows as a player meets them: a giddy-up line is not followed by
// another for 16 s, a whoa line for 6 s; the stop control must be held past 250 ms; after a
// lock-on prompt the game's own speech is cut for 6 s.
constexpr double kGiddyUpCooldownSeconds = 16.0;
constexpr double kWhoaCooldownSeconds = 6.0;
constexpr double kStopHoldThresholdMs = 250.0;
constexpr double kQuietWindowSeconds = 6.0;

constexpr double kLeft = 200.0;  // room for the lane names
constexpr double kRight = 40.0;
constexpr double kFontSize = 11.0;
constexpr double kLabelRowHeight = 14.0;
constexpr int kSpokenLabelRows = 4;

const char* const kFont = "DejaVu Sans, Verdana, Arial, sans-serif";

std::string Escape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A text's width, near enough for placing labels: DejaVu Sans's capitals and digits are about
// 0.7 em wide, its small letters 0.55 em, a blank or a stop 0.32 em.
double TextWidth(const std::string& text, double size = kFontSize) {
    double ems = 0.0;
    for (const char c : text) {
        if (c == ' ' || c == '.' || c == ',' || c == ':' || c == '(' || c == ')') {
            ems += 0.34;
        } else if ((c >= 'a' && c <= 'z') || c == '_') {
            ems += c == 'm' || c == 'w' ? 0.85 : 0.58;
        } else {
            ems += c == 'M' || c == 'W' ? 0.86 : 0.72;
        }
    }
    return ems * size;
}

std::string Clock(int32_t hour, int32_t minute) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(hour), static_cast<int>(minute));
    return text;
}

// Labels placed in the first row where they do not overlap the one before; none if every row is
// taken there (the mark keeps its tooltip).
class LabelRows {
public:
    explicit LabelRows(int rows) : ends_(static_cast<size_t>(rows), -1e9) {}
    std::optional<int> Place(double x, double width) {
        for (size_t row = 0; row < ends_.size(); ++row) {
            if (x >= ends_[row] + 6.0) {
                ends_[row] = x + width;
                return static_cast<int>(row);
            }
        }
        return std::nullopt;
    }

private:
    std::vector<double> ends_;
};

// The picture being drawn: the time axis and the SVG text.
struct Canvas {
    const TimelineRecord* record = nullptr;
    double plotWidth = 0.0;
    double stepSeconds = 0.0;
    double totalSeconds = 1.0;
    int64_t originNanos = 0;
    std::string backgrounds;  // the lanes' shading, drawn first
    std::string guides;       // vertical lines over the shading, under the marks
    std::string svg;          // marks and labels
    double y = 0.0;

    double SecondsOf(const TimelineFrame& frame) const {
        return static_cast<double>(frame.clockNanos - originNanos) / 1e9;
    }
    double X(double seconds) const {
        return kLeft + plotWidth * std::clamp(seconds / totalSeconds, 0.0, 1.0);
    }
    double XOf(const TimelineFrame& frame) const { return X(SecondsOf(frame)); }
    double XAfter(const TimelineFrame& frame) const { return X(SecondsOf(frame) + stepSeconds); }

    void Rect(double x, double top, double width, double height, const std::string& style,
              const std::string& title = "") {
        svg += "<rect x=\"" + Num(x) + "\" y=\"" + Num(top) + "\" width=\"" +
               Num(std::max(width, 0.8)) + "\" height=\"" + Num(height) + "\" " + style;
        svg += title.empty() ? "/>\n" : "><title>" + Escape(title) + "</title></rect>\n";
    }
    void Line(double x1, double y1, double x2, double y2, const std::string& style) {
        svg += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" +
               Num(y2) + "\" " + style + "/>\n";
    }
    void Text(double x, double baseline, const std::string& text, const std::string& style = "",
              const char* anchor = "start") {
        svg += "<text x=\"" + Num(x) + "\" y=\"" + Num(baseline) + "\" text-anchor=\"" + anchor +
               "\"" + (style.empty() ? "" : " " + style) + ">" + Escape(text) + "</text>\n";
    }

    // A lane's name and background; returns the lane's top.
    double Lane(const std::string& name, double height, const std::string& note = "") {
        const double top = y;
        lanes_ += 1;
        backgrounds += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(top) + "\" width=\"" +
                       Num(plotWidth) + "\" height=\"" + Num(height) + "\" fill=\"" +
                       (lanes_ % 2 == 0 ? "#f4f4f4" : "#fafafa") + "\"/>\n";
        Text(kLeft - 10.0, top + std::min(height / 2.0 + 4.0, 14.0), name, "font-weight=\"bold\"",
             "end");
        if (!note.empty()) {
            Text(kLeft - 10.0, top + std::min(height / 2.0 + 4.0, 14.0) + 13.0, note,
                 "fill=\"#777777\" font-size=\"9\"", "end");
        }
        y += height + 4.0;
        return top;
    }

private:
    int lanes_ = 0;
};

// Runs of consecutive frames where `holds` is true: first and last index.
template <class Holds>
std::vector<std::pair<size_t, size_t>> Spans(const std::vector<TimelineFrame>& frames,
                                             Holds holds) {
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t index = 0; index < frames.size(); ++index) {
        if (!holds(frames[index])) {
            continue;
        }
        if (!spans.empty() && spans.back().second + 1 == index) {
            spans.back().second = index;
        } else {
            spans.emplace_back(index, index);
        }
    }
    return spans;
}

bool Traced(const TimelineFrame& frame, const std::string& line) {
    return std::find(frame.trace.begin(), frame.trace.end(), line) != frame.trace.end();
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string EventWord(int32_t kind) {
    const SocialEventWords* event = FindSocialEvent(kind);
    return event != nullptr ? event->label : SocialEventName(kind);
}

// The greeting and insult stages a frame traced ("greet 1", "insult 2"), in trace order.
std::vector<std::string> Stages(const TimelineFrame& frame) {
    static const std::string greet = "Greet Num that Ran: ";
    static const std::string antagonize = "Antagonize Num that Ran: ";
    std::vector<std::string> stages;
    for (const std::string& line : frame.trace) {
        if (line.rfind(greet, 0) == 0) {
            stages.push_back("greet " + line.substr(greet.size()));
        } else if (line.rfind(antagonize, 0) == 0) {
            stages.push_back("insult " + line.substr(antagonize.size()));
        }
    }
    return stages;
}

// Which ped each stage line of a frame belongs to: the peds greeted or insulted in that frame,
// in the order of their nearby slots, as the plugin goes through them.
std::map<int32_t, std::string> StagesByPed(const TimelineFrame& frame) {
    std::vector<int32_t> candidates;
    for (const int32_t handle : frame.nearby) {
        for (const auto& event : frame.events) {
            if (event.first == handle &&
                (event.second == PlayerGreetedPed || event.second == InsultedByPlayer) &&
                std::find(candidates.begin(), candidates.end(), handle) == candidates.end()) {
                candidates.push_back(handle);
            }
        }
    }
    std::map<int32_t, std::string> byPed;
    const std::vector<std::string> stages = Stages(frame);
    for (size_t index = 0; index < stages.size() && index < candidates.size(); ++index) {
        byPed[candidates[index]] = stages[index];
    }
    return byPed;
}

void DrawAxis(Canvas& canvas, double plotBottom) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    // Ticks at least 90 px apart, on round seconds.
    const double candidates[] = {0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600};
    double every = candidates[sizeof candidates / sizeof candidates[0] - 1];
    for (const double candidate : candidates) {
        if (canvas.plotWidth * candidate / canvas.totalSeconds >= 90.0) {
            every = candidate;
            break;
        }
    }
    const double top = canvas.y;
    size_t index = 0;
    for (int tick = 0;; ++tick) {
        const double seconds = every * tick;
        if (seconds > canvas.totalSeconds + 1e-9) {
            break;
        }
        while (index + 1 < frames.size() && canvas.SecondsOf(frames[index]) + 1e-9 < seconds) {
            ++index;
        }
        const TimelineFrame& frame = frames[index];
        const double x = canvas.X(seconds);
        canvas.guides += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(top + 40.0) + "\" x2=\"" +
                         Num(x) + "\" y2=\"" + Num(plotBottom) +
                         "\" stroke=\"#e2e2e2\" stroke-width=\"1\"/>\n";
        char secondsText[32];
        std::snprintf(secondsText, sizeof secondsText, "%g s", seconds);
        canvas.guides += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(top) + "\" x2=\"" + Num(x) +
                         "\" y2=\"" + Num(top + 40.0) +
                         "\" stroke=\"#bdbdbd\" stroke-width=\"1\"/>\n";
        canvas.Text(x + 3.0, top + 12.0, secondsText, "font-weight=\"bold\"");
        canvas.Text(x + 3.0, top + 24.0, "frame " + std::to_string(frame.number),
                    "fill=\"#555555\"");
        canvas.Text(x + 3.0, top + 36.0, Clock(frame.hour, frame.minute), "fill=\"#8a5a00\"");
    }
    canvas.Text(kLeft - 10.0, top + 12.0, "time", "font-weight=\"bold\"", "end");
    canvas.Text(kLeft - 10.0, top + 24.0, "frame", "fill=\"#555555\"", "end");
    canvas.Text(kLeft - 10.0, top + 36.0, "game clock", "fill=\"#8a5a00\"", "end");
}

void DrawSpoken(Canvas& canvas, const Scenario& scenario) {
    struct Mark {
        int frame;
        double x;
        std::string label;
        std::optional<int> row;
        bool before;  // the label ends at the mark (near the right edge)
    };
    std::vector<Mark> marks;
    LabelRows rows(kSpokenLabelRows);
    const double rightEdge = kLeft + canvas.plotWidth + kRight - 4.0;
    int rowsUsed = 1;
    for (const TimelineFrame& frame : canvas.record->frames) {
        for (const SpokenLine& spoken : frame.spoken) {
            Mark mark{frame.number, canvas.XOf(frame), DescribeSpoken(scenario, spoken),
                      std::nullopt, false};
            const double width = TextWidth(mark.label);
            mark.before = mark.x + 2.0 + width > rightEdge;
            mark.row = rows.Place(mark.before ? mark.x - 2.0 - width : mark.x - 2.0, width + 4.0);
            if (mark.row) {
                rowsUsed = std::max(rowsUsed, *mark.row + 1);
            }
            marks.push_back(std::move(mark));
        }
    }
    const double top =
        canvas.Lane("spoken lines", rowsUsed * kLabelRowHeight + 18.0, "line #variation voice");
    const double markY = top + rowsUsed * kLabelRowHeight + 10.0;
    for (const Mark& mark : marks) {
        canvas.guides += "<line x1=\"" + Num(mark.x) + "\" y1=\"" + Num(markY) + "\" x2=\"" +
                         Num(mark.x) + "\" y2=\"GUIDE_BOTTOM\" stroke=\"#1565c0\" " +
                         "stroke-opacity=\"0.25\" stroke-dasharray=\"3,3\"/>\n";
        canvas.svg += "<g class=\"spoken\"><title>frame " + std::to_string(mark.frame) + ": " +
                      Escape(mark.label) + "</title>\n";
        canvas.svg += "<circle cx=\"" + Num(mark.x) + "\" cy=\"" + Num(markY) +
                      "\" r=\"4\" fill=\"#1565c0\"/>\n";
        if (mark.row) {
            const double baseline = top + 12.0 + kLabelRowHeight * *mark.row;
            canvas.Line(mark.x, baseline + 2.0, mark.x, markY - 4.0,
                        "stroke=\"#1565c0\" stroke-width=\"1\"");
            canvas.Text(mark.before ? mark.x - 2.0 : mark.x + 2.0, baseline, mark.label,
                        "fill=\"#0d47a1\"", mark.before ? "end" : "start");
        }
        canvas.svg += "</g>\n";
    }
}

void DrawRiding(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    float fastest = 0.0F;
    for (const TimelineFrame& frame : frames) {
        fastest = std::max(fastest, frame.mounted ? frame.mountSpeed : 0.0F);
    }
    const double top = canvas.Lane("riding", 40.0, "mounted; speed up to " + Num(fastest));
    for (const auto& span : Spans(frames, [](const TimelineFrame& f) { return f.mounted; })) {
        const double x = canvas.XOf(frames[span.first]);
        canvas.Rect(x, top + 3.0, canvas.XAfter(frames[span.second]) - x, 8.0, "fill=\"#bc8f6f\"",
                    "mounted, frames " + std::to_string(frames[span.first].number) + " to " +
                        std::to_string(frames[span.second].number));
    }
    if (fastest <= 0.0F) {
        return;
    }
    // The speed as a step line: a point where it changes.
    const double base = top + 37.0;
    const double scale = 22.0 / static_cast<double>(fastest);
    std::string points;
    std::optional<double> last;
    for (const TimelineFrame& frame : frames) {
        const double speed = frame.mounted ? static_cast<double>(frame.mountSpeed) : 0.0;
        if (!last || *last != speed) {
            const double x = canvas.XOf(frame);
            if (speed > 0.0) {
                canvas.Text(x + 3.0, base - speed * scale + 10.0, Num(speed) + " m/s",
                            "font-size=\"9\" fill=\"#5d4037\"");
            }
            if (last) {
                points += Num(x) + "," + Num(base - *last * scale) + " ";
            }
            points += Num(x) + "," + Num(base - speed * scale) + " ";
            last = speed;
        }
    }
    points += Num(canvas.XAfter(frames.back())) + "," + Num(base - last.value_or(0.0) * scale);
    canvas.svg += "<polyline points=\"" + points +
                  "\" fill=\"none\" stroke=\"#5d4037\" stroke-width=\"1.5\"/>\n";
}

void DrawCooldown(Canvas& canvas, double top, const char* trigger, double seconds,
                  const std::string& name, const char* colour) {
    for (const TimelineFrame& frame : canvas.record->frames) {
        if (!Traced(frame, trigger)) {
            continue;
        }
        const double x = canvas.XOf(frame);
        const double until = canvas.SecondsOf(frame) + seconds;
        const double end = canvas.X(until);
        std::string label = name + " " + Num(seconds).substr(0, Num(seconds).size() - 2) + " s";
        canvas.Rect(x, top, end - x, 11.0, std::string("fill=\"") + colour + "\"",
                    label + " from frame " + std::to_string(frame.number));
        if (until > canvas.totalSeconds) {
            label += ", past the end (until " + Num(until) + " s)";
        }
        if (TextWidth(label, 9.0) + 6.0 < end - x) {
            canvas.Text(x + 3.0, top + 9.0, label, "font-size=\"9\"");
        }
    }
}

void DrawCooldowns(Canvas& canvas) {
    const double top = canvas.Lane("riding cool-downs", 30.0);
    DrawCooldown(canvas, top + 2.0, "horse sprint", kGiddyUpCooldownSeconds, "giddy-up cool-down",
                 "#ffcc80");
    DrawCooldown(canvas, top + 16.0, "play sound ", kWhoaCooldownSeconds, "whoa cool-down",
                 "#81d4fa");
}

// The stop-hold timer: the milliseconds traced after each "HI" line.
void DrawStopHold(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    std::vector<std::pair<size_t, double>> held;
    double longest = 0.0;
    for (size_t index = 0; index < frames.size(); ++index) {
        const std::vector<std::string>& trace = frames[index].trace;
        for (size_t line = 0; line + 1 < trace.size(); ++line) {
            if (trace[line] == "HI") {
                const double ms = std::strtod(trace[line + 1].c_str(), nullptr);
                held.emplace_back(index, ms);
                longest = std::max(longest, ms);
                break;
            }
        }
    }
    const double ceiling = std::max(2.0 * kStopHoldThresholdMs, std::min(longest, 2000.0));
    const double top = canvas.Lane("stop hold", 44.0, "ms held, past 250 a whoa");
    const double base = top + 40.0;
    const double scale = 34.0 / ceiling;
    const double threshold = base - kStopHoldThresholdMs * scale;
    canvas.Line(kLeft, threshold, kLeft + canvas.plotWidth, threshold,
                "stroke=\"#9e9e9e\" stroke-dasharray=\"4,3\"");
    canvas.Text(kLeft + canvas.plotWidth + 3.0, threshold + 3.0, "250", "font-size=\"9\"");
    std::string points;
    for (size_t at = 0; at < held.size(); ++at) {
        const bool continues = at > 0 && held[at - 1].first + 1 == held[at].first;
        if (!continues && !points.empty()) {
            canvas.svg += "<polyline points=\"" + points +
                          "\" fill=\"none\" stroke=\"#c62828\" stroke-width=\"1.5\"/>\n";
            points.clear();
        }
        const TimelineFrame& frame = frames[held[at].first];
        const double y = base - std::min(held[at].second, ceiling) * scale;
        points += Num(canvas.XOf(frame)) + "," + Num(y) + " " + Num(canvas.XAfter(frame)) + "," +
                  Num(y) + " ";
    }
    if (!points.empty()) {
        canvas.svg += "<polyline points=\"" + points +
                      "\" fill=\"none\" stroke=\"#c62828\" stroke-width=\"1.5\"/>\n";
    }
}

void DrawControls(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    std::set<std::string> names;
    for (const TimelineFrame& frame : frames) {
        names.insert(frame.held.begin(), frame.held.end());
        names.insert(frame.pressed.begin(), frame.pressed.end());
        names.insert(frame.released.begin(), frame.released.end());
    }
    for (const std::string& name : names) {
        std::string shown = name.rfind("INPUT_", 0) == 0 ? name.substr(6) : name;
        const double top = canvas.Lane(shown, 16.0);
        for (const auto& span :
             Spans(frames, [&name](const TimelineFrame& f) { return Contains(f.held, name); })) {
            const double x = canvas.XOf(frames[span.first]);
            canvas.Rect(x, top + 4.0, canvas.XAfter(frames[span.second]) - x, 8.0,
                        "fill=\"#90caf9\"",
                        "held, frames " + std::to_string(frames[span.first].number) + " to " +
                            std::to_string(frames[span.second].number));
        }
        for (const TimelineFrame& frame : frames) {
            const double x = canvas.XOf(frame);
            if (Contains(frame.pressed, name)) {
                canvas.svg += "<path d=\"M" + Num(x - 5.0) + "," + Num(top + 14.0) + " L" +
                              Num(x + 5.0) + "," + Num(top + 14.0) + " L" + Num(x) + "," +
                              Num(top + 2.0) + " Z\" fill=\"#2e7d32\"><title>pressed in frame " +
                              std::to_string(frame.number) + "</title></path>\n";
            }
            if (Contains(frame.released, name)) {
                canvas.svg += "<path d=\"M" + Num(x - 5.0) + "," + Num(top + 2.0) + " L" +
                              Num(x + 5.0) + "," + Num(top + 2.0) + " L" + Num(x) + "," +
                              Num(top + 14.0) + " Z\" fill=\"#c62828\"><title>released in frame " +
                              std::to_string(frame.number) + "</title></path>\n";
            }
        }
    }
}

// One lane per ped that was ever near, targeted or reported: near (grey), the player's target
// (amber), and each reported event with the stage its greeting or insult reached.
void DrawPeds(Canvas& canvas, const Scenario& scenario) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    std::vector<int32_t> handles;
    const auto note = [&handles](int32_t handle) {
        if (handle != 0 && std::find(handles.begin(), handles.end(), handle) == handles.end()) {
            handles.push_back(handle);
        }
    };
    for (const TimelineFrame& frame : frames) {
        for (const int32_t handle : frame.nearby) {
            note(handle);
        }
        note(frame.target);
        for (const auto& event : frame.events) {
            note(event.first);
        }
    }
    for (const int32_t handle : handles) {
        const double top = canvas.Lane(scenario.ShortName(handle), 28.0);
        for (const auto& span : Spans(frames, [handle](const TimelineFrame& f) {
                 return std::find(f.nearby.begin(), f.nearby.end(), handle) != f.nearby.end();
             })) {
            const double x = canvas.XOf(frames[span.first]);
            canvas.Rect(x, top + 11.0, canvas.XAfter(frames[span.second]) - x, 6.0,
                        "fill=\"#d6d6d6\"", scenario.Describe(handle) + " is near");
        }
        for (const auto& span :
             Spans(frames, [handle](const TimelineFrame& f) { return f.target == handle; })) {
            const double x = canvas.XOf(frames[span.first]);
            canvas.Rect(x, top + 7.0, canvas.XAfter(frames[span.second]) - x, 14.0,
                        "fill=\"none\" stroke=\"#ff8f00\" stroke-width=\"1.5\"",
                        "the player's target");
        }
        LabelRows rows(2);
        for (const TimelineFrame& frame : frames) {
            std::string words;
            for (const auto& event : frame.events) {
                if (event.first == handle) {
                    words += (words.empty() ? "" : ", ") + EventWord(event.second);
                }
            }
            if (words.empty()) {
                continue;
            }
            const std::map<int32_t, std::string> stages = StagesByPed(frame);
            const auto stage = stages.find(handle);
            if (stage != stages.end()) {
                words += " (" + stage->second + ")";
            }
            const double x = canvas.XOf(frame);
            canvas.svg += "<g class=\"event\"><title>frame " + std::to_string(frame.number) + ": " +
                          Escape(scenario.ShortName(handle) + " " + words) +
                          "</title><circle cx=\"" + Num(x) + "\" cy=\"" + Num(top + 14.0) +
                          "\" r=\"4\" fill=\"#6a1b9a\"/></g>\n";
            const std::optional<int> row = rows.Place(x + 6.0, TextWidth(words, 10.0));
            if (row) {
                canvas.Text(x + 6.0, top + (*row == 0 ? 10.0 : 26.0), words,
                            "fill=\"#4a148c\" font-size=\"10\"");
            }
        }
    }
}

// The game's own speech: when it plays, each time the plugin cuts it, and the quiet window after
// a lock-on prompt in which the plugin cuts it.
void DrawOwnSpeech(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    const double top = canvas.Lane("game's own speech", 36.0, "playing, cut, quiet window");
    for (const TimelineFrame& frame : frames) {
        if (!frame.quietPrompt) {
            continue;
        }
        const double x = canvas.XOf(frame);
        const double end = canvas.X(canvas.SecondsOf(frame) + kQuietWindowSeconds);
        canvas.Rect(x, top + 20.0, end - x, 12.0, "fill=\"#fff59d\" stroke=\"#f9a825\"",
                    "quiet window after the prompt in frame " + std::to_string(frame.number));
        if (TextWidth("quiet window 6 s", 9.0) + 6.0 < end - x) {
            canvas.Text(x + 3.0, top + 29.0, "quiet window 6 s", "font-size=\"9\"");
        }
    }
    for (const auto& span : Spans(frames, [](const TimelineFrame& f) { return f.ambientSpeech; })) {
        const double x = canvas.XOf(frames[span.first]);
        canvas.Rect(x, top + 4.0, canvas.XAfter(frames[span.second]) - x, 8.0, "fill=\"#a5d6a7\"",
                    "the game's own speech plays");
    }
    LabelRows cutLabels(1);
    for (const TimelineFrame& frame : frames) {
        for (const std::string& line : frame.trace) {
            if (line.rfind("stopped", 0) != 0) {
                continue;
            }
            const double x = canvas.XOf(frame);
            canvas.svg += "<g class=\"cut\"><title>frame " + std::to_string(frame.number) + ": " +
                          Escape(line) + "</title>";
            canvas.svg += "<path d=\"M" + Num(x - 4.0) + "," + Num(top + 2.0) + " L" +
                          Num(x + 4.0) + "," + Num(top + 14.0) + " M" + Num(x + 4.0) + "," +
                          Num(top + 2.0) + " L" + Num(x - 4.0) + "," + Num(top + 14.0) +
                          "\" stroke=\"#d32f2f\" stroke-width=\"2\"/></g>\n";
            if (cutLabels.Place(x + 7.0, TextWidth("cut", 9.0))) {
                canvas.Text(x + 7.0, top + 12.0, "cut", "fill=\"#d32f2f\" font-size=\"9\"");
            }
        }
    }
}

void DrawLegend(Canvas& canvas) {
    const double top = canvas.y + 6.0;
    double x = kLeft;
    const auto item = [&canvas, &x, top](const std::string& swatch, const std::string& text) {
        canvas.svg += swatch;
        canvas.Text(x + 16.0, top + 10.0, text, "font-size=\"10\" fill=\"#444444\"");
        x += 26.0 + TextWidth(text, 10.0);
    };
    const auto box = [&x, top](const char* style) {
        return "<rect x=\"" + Num(x) + "\" y=\"" + Num(top + 2.0) +
               "\" width=\"12\" height=\"9\" " + style + "/>";
    };
    item(box("fill=\"#bc8f6f\""), "mounted");
    item(box("fill=\"#90caf9\""), "control held (green: pressed, red: released)");
    item(box("fill=\"#d6d6d6\""), "ped near");
    item(box("fill=\"none\" stroke=\"#ff8f00\" stroke-width=\"1.5\""), "player's target");
    item("<circle cx=\"" + Num(x + 6.0) + "\" cy=\"" + Num(top + 6.5) +
             "\" r=\"4\" fill=\"#6a1b9a\"/>",
         "event reported");
    item("<circle cx=\"" + Num(x + 6.0) + "\" cy=\"" + Num(top + 6.5) +
             "\" r=\"4\" fill=\"#1565c0\"/>",
         "line spoken");
    canvas.y = top + 18.0;
}

}  // namespace

void TakeTimelineFrame(TimelineRecord& record, const Scenario& scenario, const World& world,
                       int number) {
    TimelineFrame frame;
    frame.number = number;
    frame.clockNanos = world.clockNanos;
    frame.hour = world.state.hour;
    frame.minute = world.state.minute;
    frame.mounted = world.state.playerOnMount;
    frame.mountSpeed = world.state.mountSpeed;
    frame.ambientSpeech = world.state.ambientSpeechPlaying;
    frame.nearby = world.state.nearby;
    frame.nearby.erase(std::remove(frame.nearby.begin(), frame.nearby.end(), 0),
                       frame.nearby.end());
    frame.target =
        world.state.lockOn.entity != 0 ? world.state.lockOn.entity : world.state.freeAim.entity;
    frame.held.assign(world.state.controlsHeld.begin(), world.state.controlsHeld.end());
    // What the frame pressed, released and reported: the world forgets them when the frame ends.
    if (const ScenarioFrame* entry = scenario.FrameEntry(number)) {
        frame.pressed = entry->pressed;
        frame.released = entry->released;
        for (const auto& events : entry->events) {
            for (const int32_t kind : events.second) {
                frame.events.emplace_back(events.first, kind);
            }
        }
    }
    frame.trace = world.TraceOfFrame(number);
    for (const SpokenLine& spoken : world.Spoken()) {
        if (spoken.frame == number) {
            frame.spoken.push_back(spoken);
        }
    }
    // A lock-on prompt opens the quiet window: an answered one shows in the trace; a positive
    // prompt that says nothing opens it too, pressed on a human ped the player targets.
    const auto targetPed = world.state.peds.find(frame.target);
    const bool humanTarget = targetPed != world.state.peds.end() && targetPed->second.human;
    const bool prompt = Contains(frame.pressed, "INPUT_INTERACT_LOCKON_POS") ||
                        Contains(frame.pressed, "INPUT_INTERACT_LOCKON_ROB");
    frame.quietPrompt = (prompt && humanTarget && !world.state.playerInCombat) ||
                        Traced(frame, "threaten") || Traced(frame, "dismiss") ||
                        Traced(frame, "dismiss2") || Traced(frame, "rob") ||
                        Traced(frame, "callout");
    record.frames.push_back(std::move(frame));
}

std::string TimelineSvg(const Scenario& scenario, const TimelineRecord& record) {
    Canvas canvas;
    canvas.record = &record;
    const std::vector<TimelineFrame>& frames = record.frames;
    const size_t count = frames.size();
    canvas.plotWidth = std::clamp(4.0 * static_cast<double>(count), 1000.0, 24000.0);
    canvas.stepSeconds = static_cast<double>(scenario.stepNanos) / 1e9;
    if (!frames.empty()) {
        canvas.originNanos = frames.front().clockNanos;
        canvas.totalSeconds = std::max(canvas.SecondsOf(frames.back()) + canvas.stepSeconds, 1e-3);
    }

    const std::string title = scenario.name.empty() ? scenario.file : scenario.name;
    char summary[160];
    std::snprintf(summary, sizeof summary, "%s: %zu frames, %.1f s at %.2f ms a frame",
                  scenario.file.c_str(), count, canvas.totalSeconds, canvas.stepSeconds * 1e3);
    canvas.Text(12.0, 22.0, title, "font-size=\"15\" font-weight=\"bold\"");
    canvas.Text(12.0, 38.0, summary, "fill=\"#555555\"");
    canvas.y = 50.0;

    if (!frames.empty()) {
        const double axisTop = canvas.y;
        canvas.y += 44.0;
        DrawSpoken(canvas, scenario);
        DrawRiding(canvas);
        DrawCooldowns(canvas);
        DrawStopHold(canvas);
        DrawControls(canvas);
        DrawPeds(canvas, scenario);
        DrawOwnSpeech(canvas);
        const double plotBottom = canvas.y;
        canvas.y = axisTop;
        DrawAxis(canvas, plotBottom);
        canvas.y = plotBottom;
        DrawLegend(canvas);
        // The spoken-line guides run down to the last lane.
        const std::string marker = "GUIDE_BOTTOM";
        for (size_t at = canvas.guides.find(marker); at != std::string::npos;
             at = canvas.guides.find(marker, at)) {
            canvas.guides.replace(at, marker.size(), Num(plotBottom));
        }
    }

    const double width = kLeft + canvas.plotWidth + kRight;
    const double height = canvas.y + 10.0;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Num(width) +
           "\" height=\"" + Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
           "\" font-family=\"" + kFont + "\" font-size=\"" + Num(kFontSize) + "\">\n";
    svg += "<title>" + Escape(title) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + Num(width) + "\" height=\"" + Num(height) +
           "\" fill=\"#ffffff\"/>\n";
    svg += "<g class=\"lanes\">\n" + canvas.backgrounds + "</g>\n";
    svg += "<g class=\"guides\">\n" + canvas.guides + "</g>\n";
    svg += "<g class=\"marks\">\n" + canvas.svg + "</g>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace sim
