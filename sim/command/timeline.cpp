#include "sim/command/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "behaviour/greetings.h"
#include "behaviour/lock_on.h"
#include "behaviour/own_voice.h"
#include "behaviour/reactions.h"
#include "behaviour/riding.h"
#include "game/social_events.h"
#include "sim/command/visible_text.h"

namespace sim {
namespace {

// The plugin counts elapsed time in whole seconds, truncated: a cool-down of N seconds ends, and
// the speech window of N seconds closes, once N + 1 seconds have passed.
constexpr double kGiddyUpCooldownSeconds = kSprintCooldownSeconds + 1;
constexpr double kWhoaLineCooldownSeconds = kWhoaCooldownSeconds + 1;
constexpr double kQuietWindowSeconds = kSpeechWindowSeconds + 1;

constexpr double kMinLeft = 200.0;  // room for the lane names
// Blank space to the right of the plot. The stop-hold lane writes its threshold there, and the
// word "cut" beside a late cross may run into it.
constexpr double kRight = 40.0;
constexpr double kFontSize = 11.0;
// Both the distance between rows of spoken-line labels and the unit in which TimelineSvg counts
// the rows to give up, so the two stay in step when it changes.
constexpr double kLabelRowHeight = 14.0;
constexpr double kEventRowHeight = 12.0;

// The widest a lane's name and a mark's label are drawn: a longer one is cut short, and kept
// whole in its tooltip.
constexpr double kMaxLaneNameWidth = 300.0;
constexpr double kMaxLabelWidth = 640.0;

const char* const kFont = "DejaVu Sans, Verdana, Arial, sans-serif";

// Text as XML takes it, its control characters written out visibly.
std::string Escape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : VisibleText(text)) {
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

// Rounds to one decimal, and a whole value keeps its ".0": 20 gives "20.0". DrawCooldown relies on
// that when it cuts the last two characters off, so a change of format here has to be matched
// there.
std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A text's width in DejaVu Sans, the first font asked for, a little generous: the advance widths
// of its printable ASCII characters in 1/2048 em, and 1 em for any other character.
double TextWidth(const std::string& raw, double size = kFontSize, bool bold = false) {
    // Measured as drawn: with its control characters written out.
    const bool plain = std::all_of(raw.begin(), raw.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    const std::string visible = plain ? std::string() : VisibleText(raw);
    const std::string& text = plain ? raw : visible;
    static const short advances[95] = {
        651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,
        651,  690,  1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,
        1716, 1716, 1716, 1087, 2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,
        604,  1343, 1141, 1767, 1532, 1612, 1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025,
        1403, 1251, 1403, 799,  690,  799,  1716, 1024, 1024, 1255, 1300, 1126, 1300, 1260,
        721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253, 1300, 1300, 842,  1067,
        803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
    double units = 0.0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            units += advances[byte - 32];
        } else if ((byte & 0xC0U) != 0x80U) {  // a character's first byte in UTF-8
            units += 2048.0;
        }
    }
    return units / 2048.0 * size * (bold ? 1.15 : 1.05);
}

// The text as drawn within `maxWidth`: whole when it fits, else cut after a whole character and
// ended with "…".
std::string Fit(const std::string& text, double maxWidth, double size = kFontSize,
                bool bold = false) {
    if (TextWidth(text, size, bold) <= maxWidth) {
        return text;
    }
    const std::string visible = VisibleText(text);
    const std::string ellipsis = "\xE2\x80\xA6";  // …
    const double room = maxWidth - TextWidth(ellipsis, size, bold);
    size_t end = 0;
    double width = 0.0;
    while (end < visible.size()) {
        size_t next = end + 1;
        while (next < visible.size() &&
               (static_cast<unsigned char>(visible[next]) & 0xC0U) == 0x80U) {
            ++next;
        }
        width += TextWidth(visible.substr(end, next - end), size, bold);
        if (width > room) {
            break;
        }
        end = next;
    }
    return visible.substr(0, end) + ellipsis;
}

std::string Clock(int32_t hour, int32_t minute) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(hour), static_cast<int>(minute));
    return text;
}

// How far a text's box reaches above and below its baseline, in ems: DejaVu Sans's ascender and
// descender, so that the box holds every glyph.
constexpr double kTextAscent = 0.93;
// At the 11 pixel font the box is 10.2 + 2.6 = 12.9 pixels high, which fits the 14 pixel label
// rows. The callers of Stem add a pixel above and below, so the gaps of neighbouring rows overlap
// a little; Stem merges them.
constexpr double kTextDescent = 0.24;

// Rows of labels, each label beginning at its own mark. Marks come in time order, so a row is
// free from where its last label ends. A label takes the first row free at its mark; past
// `maxRows` rows it is left out. A label's stem runs from its mark through the rows between: the
// rows keep where each label lies, so that a stem can pass behind the labels it meets.
class LabelRows {
public:
    // The default sets no limit in practice. DottedLabels depends on it, because it takes the row
    // that Place returns without testing for an empty result.
    explicit LabelRows(size_t maxRows = SIZE_MAX) : maxRows_(maxRows) {}
    // Calls must come with x never decreasing, since only the last label of a row is tested. With
    // 6 pixels between labels, one of width 50 at x = 100 fills row 0 up to 150; a mark at 120
    // then goes to row 1, and a mark at 156 fits row 0 again. A row is created together with its
    // first label, so back() has something to return.
    std::optional<size_t> Place(double x, double width) {
        for (size_t row = 0; row < rows_.size(); ++row) {
            if (x >= rows_[row].back().second + 6.0) {
                rows_[row].emplace_back(x, x + width);
                return row;
            }
        }
        if (rows_.size() >= maxRows_) {
            return std::nullopt;
        }
        rows_.push_back({{x, x + width}});
        return rows_.size() - 1;
    }
    size_t Rows() const { return rows_.size(); }
    // The rows below `row` whose label lies across `x`, where a stem to `row` must pass behind.
    std::vector<size_t> RowsAcross(double x, size_t row) const {
        // The binary search works because Place appends labels from left to right and without
        // overlap: an earlier label of the row ends before the last one that begins at or before
        // x. With labels 100 to 150 and 160 to 200 in a row, x = 155 finds the first label, which
        // ends too early, so that row is not across.
        std::vector<size_t> across;
        for (size_t below = 0; below < row && below < rows_.size(); ++below) {
            const std::vector<std::pair<double, double>>& labels = rows_[below];
            // The last label beginning at or before x, the only one that may reach it.
            auto after = std::upper_bound(
                labels.begin(), labels.end(), x,
                [](double at, const std::pair<double, double>& label) { return at < label.first; });
            if (after != labels.begin() && std::prev(after)->second >= x) {
                across.push_back(below);
            }
        }
        return across;
    }

private:
    size_t maxRows_;
    std::vector<std::vector<std::pair<double, double>>> rows_;  // each row's labels, left to right
};

// The kinds of mark the legend names, in its order.
enum class LegendMark {
    Mounted,
    Held,
    Pressed,
    Released,
    Near,
    LockedOn,
    FreeAim,
    Event,
    Spoken,
    Combat,
    SadieOff,
};

// The picture being drawn: the time axis and the SVG text.
struct Canvas {
    const TimelineRecord* record = nullptr;
    double left = kMinLeft;
    double plotWidth = 0.0;
    double stepSeconds = 0.0;
    double totalSeconds = 1.0;
    int64_t originNanos = 0;
    double rightmost = 0.0;   // where the rightmost text ends
    std::string backgrounds;  // the lanes' shading, drawn first
    std::string guides;       // vertical lines over the shading, under the marks
    std::string svg;          // marks and labels
    double y = 0.0;
    std::set<LegendMark> drawn;  // the kinds of mark the legend names, as they are drawn

    double SecondsOf(const TimelineFrame& frame) const {
        // The subtraction is done on whole nanoseconds, and only the difference becomes a double,
        // so a large clock value costs no precision.
        return static_cast<double>(frame.clockNanos - originNanos) / 1e9;
    }
    double PlotRight() const { return left + plotWidth; }
    double X(double seconds) const {
        // Times outside the run are held at the plot's edges, so a bar that would outlast the run
        // stops at the right edge. With left = 200, a plot of 1000 pixels and 10 seconds, 2.5 s
        // lies at 450 and 12 s at 1200.
        return left + plotWidth * std::clamp(seconds / totalSeconds, 0.0, 1.0);
    }
    double XOf(const TimelineFrame& frame) const { return X(SecondsOf(frame)); }
    // The end of a frame's stretch is its start plus the scenario's fixed step, not the next
    // frame's clock. That gives the last frame a width too, and it is why bars run from XOf of the
    // first frame to XAfter of the last.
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
    // A vertical stem from y1 down to y2 that passes behind the texts lying across it: it is left
    // out over each span in `behind` (top, bottom), so that it strikes no text through.
    void Stem(double x, double y1, double y2, std::vector<std::pair<double, double>> behind,
              const std::string& style) {
        std::sort(behind.begin(), behind.end());
        double from = y1;
        for (const auto& [top, bottom] : behind) {
            if (top > from) {
                Line(x, from, x, std::min(top, y2), style);
            }
            from = std::max(from, bottom);
        }
        if (from < y2) {
            Line(x, from, x, y2, style);
        }
    }
    // Text beginning at x (or ending there, for the lane names); the picture widens to hold it.
    // A text wider than `maxWidth` is cut short, with the whole of it as its tooltip.
    void Text(double x, double baseline, const std::string& text, const std::string& style = "",
              double size = kFontSize, bool end = false, double maxWidth = kMaxLabelWidth) {
        const bool bold = style.find("bold") != std::string::npos;
        const std::string shown = Fit(text, maxWidth, size, bold);
        if (!end) {
            rightmost = std::max(rightmost, x + TextWidth(shown, size, bold));
        }
        const bool cut = shown != text;
        svg += cut ? "<g><title>" + Escape(text) + "</title>" : "";
        svg += "<text x=\"" + Num(x) + "\" y=\"" + Num(baseline) + "\" text-anchor=\"" +
               (end ? "end" : "start") + "\"" + (style.empty() ? "" : " " + style) +
               (size == kFontSize ? "" : " font-size=\"" + Num(size) + "\"") + ">" + Escape(shown) +
               "</text>";
        svg += cut ? "</g>\n" : "\n";
    }

    // A lane's name and background; returns the lane's top.
    double Lane(const std::string& name, double height, const std::string& note = "") {
        const double top = y;
        lanes_ += 1;
        backgrounds += "<rect x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" +
                       Num(plotWidth) + "\" height=\"" + Num(height) + "\" fill=\"" +
                       (lanes_ % 2 == 0 ? "#f4f4f4" : "#fafafa") + "\"/>\n";
        const double baseline = top + std::min(height / 2.0 + 4.0, 14.0);
        Text(left - 10.0, baseline, name, "font-weight=\"bold\"", kFontSize, true,
             kMaxLaneNameWidth);
        if (!note.empty()) {
            Text(left - 10.0, baseline + 13.0, note, "fill=\"#777777\"", 9.0, true, left - 14.0);
        }
        y += std::max(height, note.empty() ? 0.0 : 26.0) + 4.0;
        return top;
    }

private:
    int lanes_ = 0;
};

// Runs of consecutive frames where `holds` is true: first and last index.
template <class Holds>
std::vector<std::pair<size_t, size_t>> Spans(const std::vector<TimelineFrame>& frames,
                                             Holds holds) {
    // Both indexes are inclusive: frames 3, 4, 5 and 9 give (3, 5) and (9, 9). They are positions
    // in `frames`, not frame numbers.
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

template <class Holds>
bool Any(const std::vector<TimelineFrame>& frames, Holds holds) {
    return std::any_of(frames.begin(), frames.end(), holds);
}

bool Traced(const TimelineFrame& frame, const char* line) {
    return std::find(frame.trace.begin(), frame.trace.end(), line) != frame.trace.end();
}

// The parts, each after the one before and the separator.
std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string EventWord(int32_t kind) {
    const SocialEventWords* event = FindSocialEvent(kind);
    return event != nullptr ? event->label : SocialEventName(kind);
}

std::string ControlName(const std::string& name) {
    // Six is the length of the prefix "INPUT_". The shortened name is for display only; the
    // lookups in DrawControls keep using the full name.
    return name.rfind("INPUT_", 0) == 0 ? name.substr(6) : name;
}

// The greeting and insult stages a frame traced ("greet 1", "insult 2"), in trace order.
std::vector<std::string> Stages(const TimelineFrame& frame) {
    const std::string greet = kGreetStageTrace;
    const std::string insult = kInsultStageTrace;
    std::vector<std::string> stages;
    for (const std::string& line : frame.trace) {
        if (line.rfind(greet, 0) == 0) {
            stages.push_back("greet " + line.substr(greet.size()));
        } else if (line.rfind(insult, 0) == 0) {
            stages.push_back("insult " + line.substr(insult.size()));
        }
    }
    return stages;
}

// Which ped each stage line of a frame belongs to: the peds greeted or insulted in that frame,
// in the order of their nearby slots, as the plugin goes through them.
std::map<int32_t, std::string> StagesByPed(const TimelineFrame& frame) {
    // The trace lines name no ped, so the pairing is by position: the first candidate takes the
    // first stage, the second the next. With nearby slots 7, 0, 9 and events listed for 9 and then
    // 7, the candidates are 7 and 9, and "greet 1" goes to 7. A ped with several matching events
    // is entered once, or it would use up the stage of the ped after it.
    std::vector<int32_t> candidates;
    for (const int32_t handle : frame.state.nearby) {
        for (const auto& event : frame.events) {
            if (event.first == handle && handle != 0 &&  // 0: an empty slot
                (event.second == PlayerGreetedPed || event.second == InsultedByPlayer) &&
                std::find(candidates.begin(), candidates.end(), handle) == candidates.end()) {
                candidates.push_back(handle);
            }
        }
    }
    std::map<int32_t, std::string> byPed;
    const std::vector<std::string> stages = Stages(frame);
    // Stops at the shorter list, so a ped without a stage line gets no entry and DrawPeds shows
    // its event without a stage.
    for (size_t index = 0; index < stages.size() && index < candidates.size(); ++index) {
        byPed[candidates[index]] = stages[index];
    }
    return byPed;
}

// Every ped or entity that was ever near, locked on, aimed at or reported, in order of first
// appearance.
std::vector<int32_t> PedHandles(const std::vector<TimelineFrame>& frames) {
    // The order of first appearance becomes the order of the ped lanes from top to bottom. Handle
    // 0 stands for no ped and is dropped by `note`, so callers need not test the lock-on and
    // free-aim fields.
    std::vector<int32_t> handles;
    const auto note = [&handles](int32_t handle) {
        if (handle != 0 && std::find(handles.begin(), handles.end(), handle) == handles.end()) {
            handles.push_back(handle);
        }
    };
    for (const TimelineFrame& frame : frames) {
        for (const int32_t handle : frame.state.nearby) {
            note(handle);
        }
        note(frame.state.lockOn.entity);
        note(frame.state.freeAim.entity);
        for (const auto& event : frame.events) {
            note(event.first);
        }
    }
    return handles;
}

// The set sorts the names, so the lanes' order does not depend on when a control was first used.
// Held, pressed and released names are joined, so a control that was pressed but not seen held
// still gets its lane.
std::set<std::string> ControlNames(const std::vector<TimelineFrame>& frames) {
    std::set<std::string> names;
    for (const TimelineFrame& frame : frames) {
        names.insert(frame.state.controlsHeld.begin(), frame.state.controlsHeld.end());
        names.insert(frame.pressed.begin(), frame.pressed.end());
        names.insert(frame.released.begin(), frame.released.end());
    }
    return names;
}

void DrawAxis(Canvas& canvas, double plotBottom) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    // Ticks at least 90 px apart, on round seconds.
    const double candidates[] = {0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600};
    // The longest step stands when no candidate leaves 90 pixels between ticks. With 1000 pixels
    // for 20 seconds, a step of 1 s gives 50 pixels and is passed over, and 2 s gives 100 and is
    // taken.
    double every = candidates[sizeof candidates / sizeof candidates[0] - 1];
    for (const double candidate : candidates) {
        if (canvas.plotWidth * candidate / canvas.totalSeconds >= 90.0) {
            every = candidate;
            break;
        }
    }
    const double top = canvas.y;
    size_t index = 0;
    // The time is multiplied out for each tick and not added up, so rounding errors do not grow
    // along the axis. The slack of 1e-9 keeps a tick that falls exactly on the end.
    for (int tick = 0;; ++tick) {
        const double seconds = every * tick;
        if (seconds > canvas.totalSeconds + 1e-9) {
            break;
        }
        // Ticks only move forward, so `index` carries on from the last tick. It stops at the first
        // frame that starts at or after the tick, or at the last frame for a tick near the end,
        // and that frame supplies the number and the game clock written there.
        while (index + 1 < frames.size() && canvas.SecondsOf(frames[index]) + 1e-9 < seconds) {
            ++index;
        }
        const TimelineFrame& frame = frames[index];
        const double x = canvas.X(seconds);
        // The light line starts below the 40 pixels of tick texts and runs to the bottom of the
        // lanes; the darker one that follows marks the tick beside its texts.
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
        canvas.Text(x + 3.0, top + 36.0, Clock(frame.state.hour, frame.state.minute),
                    "fill=\"#8a5a00\"");
    }
    canvas.Text(canvas.left - 10.0, top + 12.0, "time", "font-weight=\"bold\"", kFontSize, true);
    canvas.Text(canvas.left - 10.0, top + 24.0, "frame", "fill=\"#555555\"", kFontSize, true);
    canvas.Text(canvas.left - 10.0, top + 36.0, "game clock", "fill=\"#8a5a00\"", kFontSize, true);
}

// Every spoken line: a mark on the lane's bottom, its label in the first free row above, and a
// line from the label down to the mark. Returns the rows the labels take.
size_t DrawSpoken(Canvas& canvas, const Scenario& scenario, size_t maxRows, double maxHeight) {
    struct Mark {
        int frame;
        double x;
        std::string label;
        std::optional<size_t> row;
    };
    std::vector<Mark> marks;
    LabelRows rows(maxRows);
    size_t leftOut = 0;
    for (const TimelineFrame& frame : canvas.record->frames) {
        for (const SpokenLine& spoken : frame.spoken) {
            Mark mark{frame.number, canvas.XOf(frame), DescribeSpoken(scenario, spoken),
                      std::nullopt};
            mark.row = rows.Place(mark.x - 2.0, TextWidth(Fit(mark.label, kMaxLabelWidth)) + 4.0);
            if (!mark.row) {
                ++leftOut;
            }
            marks.push_back(std::move(mark));
        }
    }
    if (marks.empty()) {
        return 0;
    }
    canvas.drawn.insert(LegendMark::Spoken);
    const size_t rowCount = std::max<size_t>(rows.Rows(), 1);
    const double noteHeight = leftOut > 0 ? kLabelRowHeight : 0.0;
    const double top = canvas.Lane(
        "spoken lines", noteHeight + static_cast<double>(rowCount) * kLabelRowHeight + 18.0,
        "line #variation voice");
    if (leftOut > 0) {
        canvas.Text(canvas.left + 4.0, top + 11.0,
                    std::to_string(leftOut) + " of " + std::to_string(marks.size()) +
                        " labels left out: with them the picture would be taller than " +
                        std::to_string(static_cast<int>(maxHeight)) +
                        " pixels (every line keeps its mark and tooltip)",
                    "fill=\"#b71c1c\" font-weight=\"bold\"", kFontSize, false, canvas.plotWidth);
    }
    // Row 0 lies just above the marks: most labels find room there, with short lines.
    const double markY = top + noteHeight + static_cast<double>(rowCount) * kLabelRowHeight + 10.0;
    for (const Mark& mark : marks) {
        canvas.guides += "<line x1=\"" + Num(mark.x) + "\" y1=\"" + Num(markY) + "\" x2=\"" +
                         Num(mark.x) + "\" y2=\"GUIDE_BOTTOM\" stroke=\"#1565c0\" " +
                         "stroke-opacity=\"0.25\" stroke-dasharray=\"3,3\"/>\n";
        canvas.svg += "<g class=\"spoken\"><title>frame " + std::to_string(mark.frame) + ": " +
                      Escape(mark.label) + "</title>\n";
        canvas.svg += "<circle cx=\"" + Num(mark.x) + "\" cy=\"" + Num(markY) +
                      "\" r=\"4\" fill=\"#1565c0\"/>\n";
        if (mark.row) {
            const auto baseline = [markY](size_t row) {
                return markY - 10.0 - static_cast<double>(row) * kLabelRowHeight;
            };
            std::vector<std::pair<double, double>> behind;
            for (const size_t row : rows.RowsAcross(mark.x, *mark.row)) {
                behind.emplace_back(baseline(row) - kTextAscent * kFontSize - 1.0,
                                    baseline(row) + kTextDescent * kFontSize + 1.0);
            }
            canvas.Stem(mark.x, baseline(*mark.row) - 9.0, markY - 4.0, std::move(behind),
                        "stroke=\"#1565c0\" stroke-width=\"1\"");
            canvas.Text(mark.x + 2.0, baseline(*mark.row), mark.label, "fill=\"#0d47a1\"");
        }
        canvas.svg += "</g>\n";
    }
    return rows.Rows();
}

// Each random draw of the plugin: a tick, and a diamond for a draw the scenario forced.
void DrawDraws(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    if (!Any(frames, [](const TimelineFrame& f) { return !f.draws.empty(); })) {
        return;
    }
    const double top = canvas.Lane("random draws", 18.0, "tick: drawn; diamond: forced");
    for (const TimelineFrame& frame : frames) {
        const double x = canvas.XOf(frame);
        for (const Draw& draw : frame.draws) {
            // Reads for example "frame 12: below 3 -> 1 (forced)": the bound of the draw and what
            // came out. Draws of the same frame share one x, so their marks lie on top of each
            // other.
            const std::string title =
                "frame " + std::to_string(frame.number) + ": below " + std::to_string(draw.bound) +
                " -> " + std::to_string(draw.result) + (draw.forced ? " (forced)" : "");
            if (draw.forced) {
                canvas.svg += "<path d=\"M" + Num(x) + "," + Num(top + 2.0) + " L" + Num(x + 5.0) +
                              "," + Num(top + 9.0) + " L" + Num(x) + "," + Num(top + 16.0) + " L" +
                              Num(x - 5.0) + "," + Num(top + 9.0) +
                              " Z\" fill=\"#e65100\"><title>" + Escape(title) + "</title></path>\n";
            } else {
                canvas.svg += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(top + 3.0) + "\" x2=\"" +
                              Num(x) + "\" y2=\"" + Num(top + 15.0) +
                              "\" stroke=\"#616161\" stroke-width=\"1.5\"><title>" + Escape(title) +
                              "</title></line>\n";
            }
        }
    }
}

void DrawRiding(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    if (!Any(frames, [](const TimelineFrame& f) { return f.state.playerOnMount; })) {
        return;
    }
    float fastest = 0.0F;
    for (const TimelineFrame& frame : frames) {
        fastest = std::max(fastest, frame.state.playerOnMount != 0 ? frame.state.mountSpeed : 0.0F);
    }
    const double top =
        canvas.Lane("riding", 40.0, "mounted; speed up to " + Num(static_cast<double>(fastest)));
    canvas.drawn.insert(LegendMark::Mounted);
    for (const auto& span :
         Spans(frames, [](const TimelineFrame& f) { return f.state.playerOnMount; })) {
        const double x = canvas.XOf(frames[span.first]);
        canvas.Rect(x, top + 3.0, canvas.XAfter(frames[span.second]) - x, 8.0, "fill=\"#bc8f6f\"",
                    "mounted, frames " + std::to_string(frames[span.first].number) + " to " +
                        std::to_string(frames[span.second].number));
    }
    if (fastest <= 0.0F) {
        return;
    }
    // The speed as a step line: a point where it changes, and its label below the new speed
    // where the line runs on past the label's end (a later step would cross it).
    const double base = top + 37.0;
    const double scale = 22.0 / static_cast<double>(fastest);
    std::vector<std::pair<double, double>> changes;  // x, the new speed
    for (const TimelineFrame& frame : frames) {
        const double speed =
            frame.state.playerOnMount != 0 ? static_cast<double>(frame.state.mountSpeed) : 0.0;
        if (changes.empty() || changes.back().second != speed) {
            changes.emplace_back(canvas.XOf(frame), speed);
        }
    }
    std::string points;
    for (size_t at = 0; at < changes.size(); ++at) {
        const auto [x, speed] = changes[at];
        const std::string label = Num(speed) + " m/s";
        const double runsTo = at + 1 < changes.size() ? changes[at + 1].first : canvas.PlotRight();
        if (speed > 0.0 && x + 3.0 + TextWidth(label, 9.0) + 3.0 < runsTo) {
            canvas.Text(x + 3.0, base - speed * scale + 10.0, label, "fill=\"#5d4037\"", 9.0);
        }
        if (at > 0) {
            points += Num(x) + "," + Num(base - changes[at - 1].second * scale) + " ";
        }
        points += Num(x) + "," + Num(base - speed * scale) + " ";
    }
    points += Num(canvas.XAfter(frames.back())) + "," + Num(base - changes.back().second * scale);
    canvas.svg += "<polyline points=\"" + points +
                  "\" fill=\"none\" stroke=\"#5d4037\" stroke-width=\"1.5\"/>\n";
}

// A cool-down from each frame that traced `trigger`, until another line may come or, with
// `endsOnFoot`, the player gets off the mount.
void DrawCooldown(Canvas& canvas, double top, const char* trigger, double seconds, bool endsOnFoot,
                  const std::string& name, const char* colour) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    for (size_t index = 0; index < frames.size(); ++index) {
        const TimelineFrame& frame = frames[index];
        if (!Traced(frame, trigger)) {
            continue;
        }
        const double x = canvas.XOf(frame);
        double until = canvas.SecondsOf(frame) + seconds;
        // Cuts the ".0" off, so `seconds` is expected to be a whole number: 20 gives "20.0" and
        // then "20 s".
        std::string label = name + " " + Num(seconds).substr(0, Num(seconds).size() - 2) + " s";
        const std::string title = label + " from frame " + std::to_string(frame.number);
        // Looks for the first frame on foot before the time runs out. A player who gets off later
        // changes nothing, so the time is tested first. The title was made above, so the tooltip
        // keeps the full length while the label tells of the early end.
        for (size_t later = index + 1; endsOnFoot && later < frames.size(); ++later) {
            if (canvas.SecondsOf(frames[later]) >= until) {
                break;
            }
            if (frames[later].state.playerOnMount == 0) {
                until = canvas.SecondsOf(frames[later]);
                label += ", ended on foot";
                break;
            }
        }
        const double end = canvas.X(until);
        // A white edge keeps a cool-down apart from the next one that starts where it ends.
        canvas.Rect(x, top, end - x, 11.0,
                    std::string("fill=\"") + colour + "\" stroke=\"#ffffff\" stroke-width=\"1\"",
                    title);
        // The bar itself was already stopped at the right edge by X, so the label gives the second
        // at which the cool-down would really end.
        if (until > canvas.totalSeconds) {
            label += ", past the end (until " + Num(until) + " s)";
        }
        // A label too wide for its bar is left out; the tooltip still names the cool-down and its
        // length.
        if (TextWidth(label, 9.0) + 6.0 < end - x) {
            canvas.Text(x + 3.0, top + 9.0, label, "", 9.0);
        }
    }
}

void DrawCooldowns(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    if (!Any(frames, [](const TimelineFrame& f) {
            return Traced(f, kSprintTrace) || Traced(f, kWhoaTrace);
        })) {
        return;
    }
    const double top = canvas.Lane("riding cool-downs", 30.0);
    // The two bars have rows of their own, 11 pixels high at top + 2 and top + 16, so cool-downs
    // that run at the same time do not hide each other. Getting off the mount ends the first kind
    // only.
    DrawCooldown(canvas, top + 2.0, kSprintTrace, kGiddyUpCooldownSeconds, true,
                 "giddy-up cool-down", "#ffcc80");
    DrawCooldown(canvas, top + 16.0, kWhoaTrace, kWhoaLineCooldownSeconds, false, "whoa cool-down",
                 "#81d4fa");
}

// The stop-hold timer: the milliseconds traced after each stop-held line, drawn to the end of
// the longest hold. The scale is even up to the longest, while that is at most four times the
// threshold; past that it is even to twice the threshold, so that the threshold lies half way
// up it, and a longer hold goes on above a break in the axis on a scale of its own, even in the
// logarithm, up to the longest.
void DrawStopHold(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    std::vector<std::pair<size_t, double>> held;
    double longest = 0.0;
    for (size_t index = 0; index < frames.size(); ++index) {
        const std::vector<std::string>& trace = frames[index].trace;
        for (size_t line = 0; line + 1 < trace.size(); ++line) {
            if (trace[line] == kStopHeldTrace) {
                const double read = std::strtod(trace[line + 1].c_str(), nullptr);
                const double ms = std::isfinite(read) ? std::max(read, 0.0) : 0.0;
                held.emplace_back(index, ms);
                longest = std::max(longest, ms);
                break;
            }
        }
    }
    if (held.empty()) {
        return;
    }
    const double threshold = kStopHoldMilliseconds;
    const bool broken = longest > 4.0 * threshold;
    const double even = broken ? 2.0 * threshold : std::max(2.0 * threshold, longest);
    const std::string thresholdText = std::to_string(kStopHoldMilliseconds);
    const double top = canvas.Lane("stop hold", 60.0, "ms held, past " + thresholdText + " a whoa");
    const double base = top + 56.0;
    const double evenHeight = broken ? 24.0 : 48.0;  // pixels from 0 to `even`
    const double breakGap = 4.0;
    const double upperHeight = 48.0 - evenHeight - breakGap;
    const auto yOf = [&](double ms) {
        if (ms <= even) {
            return base - ms / even * evenHeight;
        }
        return base - evenHeight - breakGap -
               std::log(ms / even) / std::log(longest / even) * upperHeight;
    };
    const double thresholdY = yOf(threshold);
    canvas.Line(canvas.left, thresholdY, canvas.PlotRight(), thresholdY,
                "stroke=\"#9e9e9e\" stroke-dasharray=\"4,3\"");
    canvas.Text(canvas.PlotRight() + 3.0, thresholdY + 3.0, thresholdText, "", 9.0);
    if (broken) {
        // The break: two short slants across the axis between the scales, and the longest hold.
        const double low = base - evenHeight;
        const double high = low - breakGap;
        for (const double x : {canvas.left, canvas.PlotRight()}) {
            canvas.Line(x - 4.0, low + 1.0, x + 4.0, low - 1.0, "stroke=\"#757575\"");
            canvas.Line(x - 4.0, high + 1.0, x + 4.0, high - 1.0, "stroke=\"#757575\"");
        }
        canvas.Text(canvas.PlotRight() + 6.0, low + 3.0, std::to_string(static_cast<int>(even)), "",
                    9.0);
        canvas.Text(canvas.PlotRight() + 6.0, yOf(longest) + 3.0,
                    std::to_string(static_cast<long long>(std::llround(longest))), "", 9.0);
    }
    std::string points;
    for (size_t at = 0; at < held.size(); ++at) {
        const bool continues = at > 0 && held[at - 1].first + 1 == held[at].first;
        if (!continues && !points.empty()) {
            canvas.svg += "<polyline points=\"" + points +
                          "\" fill=\"none\" stroke=\"#c62828\" stroke-width=\"1.5\"/>\n";
            points.clear();
        }
        const TimelineFrame& frame = frames[held[at].first];
        const double y = yOf(held[at].second);
        points += Num(canvas.XOf(frame)) + "," + Num(y) + " " + Num(canvas.XAfter(frame)) + "," +
                  Num(y) + " ";
    }
    canvas.svg += "<polyline points=\"" + points +
                  "\" fill=\"none\" stroke=\"#c62828\" stroke-width=\"1.5\"/>\n";
}

void DrawControls(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    for (const std::string& name : ControlNames(frames)) {
        const double top = canvas.Lane(ControlName(name), 16.0);
        for (const auto& span : Spans(frames, [&name](const TimelineFrame& f) {
                 return f.state.controlsHeld.count(name) > 0;
             })) {
            const double x = canvas.XOf(frames[span.first]);
            canvas.drawn.insert(LegendMark::Held);
            canvas.Rect(x, top + 4.0, canvas.XAfter(frames[span.second]) - x, 8.0,
                        "fill=\"#90caf9\"",
                        "held, frames " + std::to_string(frames[span.first].number) + " to " +
                            std::to_string(frames[span.second].number));
        }
        for (const TimelineFrame& frame : frames) {
            const double x = canvas.XOf(frame);
            if (Contains(frame.pressed, name)) {
                canvas.drawn.insert(LegendMark::Pressed);
                canvas.svg += "<path d=\"M" + Num(x - 5.0) + "," + Num(top + 14.0) + " L" +
                              Num(x + 5.0) + "," + Num(top + 14.0) + " L" + Num(x) + "," +
                              Num(top + 2.0) + " Z\" fill=\"#2e7d32\"><title>pressed in frame " +
                              std::to_string(frame.number) + "</title></path>\n";
            }
            if (Contains(frame.released, name)) {
                canvas.drawn.insert(LegendMark::Released);
                canvas.svg += "<path d=\"M" + Num(x - 5.0) + "," + Num(top + 2.0) + " L" +
                              Num(x + 5.0) + "," + Num(top + 2.0) + " L" + Num(x) + "," +
                              Num(top + 14.0) + " Z\" fill=\"#c62828\"><title>released in frame " +
                              std::to_string(frame.number) + "</title></path>\n";
            }
        }
    }
}

// Dots on a lane, each with its label in the first free row below the dots and a stem down to
// it: a ped's reported events, Sadie's keys.
class DottedLabels {
public:
    void Add(double x, int frame, std::string words) {
        const size_t row =
            *rows_.Place(x - 4.0, TextWidth(Fit(words, kMaxLabelWidth, 10.0), 10.0) + 6.0);
        dots_.push_back(Dot{x, frame, std::move(words), row});
    }
    double Height() const { return static_cast<double>(rows_.Rows()) * kEventRowHeight; }
    // The dots at `top` + 12; each tooltip is "frame N: " + `about` + the label.
    void Draw(Canvas& canvas, double top, const std::string& about, const char* dotColour,
              const char* textColour) const {
        const auto baseline = [top](size_t row) {
            return top + 32.0 + static_cast<double>(row) * kEventRowHeight;
        };
        for (const Dot& dot : dots_) {
            canvas.svg += "<g class=\"event\"><title>frame " + std::to_string(dot.frame) + ": " +
                          Escape(about + dot.words) + "</title><circle cx=\"" + Num(dot.x) +
                          "\" cy=\"" + Num(top + 12.0) + "\" r=\"4\" fill=\"" + dotColour +
                          "\"/>\n";
            std::vector<std::pair<double, double>> behind;
            for (const size_t row : rows_.RowsAcross(dot.x, dot.row)) {
                behind.emplace_back(baseline(row) - kTextAscent * 10.0 - 1.0,
                                    baseline(row) + kTextDescent * 10.0 + 1.0);
            }
            canvas.Stem(dot.x, top + 16.0, baseline(dot.row) - 8.0, std::move(behind),
                        std::string("stroke=\"") + dotColour + "\" stroke-width=\"1\"");
            canvas.Text(dot.x - 2.0, baseline(dot.row), dot.words,
                        std::string("fill=\"") + textColour + "\"", 10.0);
            canvas.svg += "</g>\n";
        }
    }

private:
    struct Dot {
        double x;
        int frame;
        std::string words;
        size_t row;
    };
    std::vector<Dot> dots_;
    LabelRows rows_;
};

// One lane per ped that was ever near, targeted or reported: near (grey), locked on (amber),
// aimed at freely (dashed teal), and each reported event with the stage its greeting or insult
// reached.
void DrawPeds(Canvas& canvas, const Scenario& scenario) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    for (const int32_t handle : PedHandles(frames)) {
        DottedLabels events;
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
            events.Add(canvas.XOf(frame), frame.number, std::move(words));
        }
        const double top = canvas.Lane(scenario.ShortName(handle), 24.0 + events.Height());
        for (const auto& span : Spans(frames, [handle](const TimelineFrame& f) {
                 return std::find(f.state.nearby.begin(), f.state.nearby.end(), handle) !=
                        f.state.nearby.end();
             })) {
            const double x = canvas.XOf(frames[span.first]);
            canvas.drawn.insert(LegendMark::Near);
            canvas.Rect(x, top + 9.0, canvas.XAfter(frames[span.second]) - x, 6.0,
                        "fill=\"#d6d6d6\"", scenario.Describe(handle) + " is near");
        }
        for (const auto& span : Spans(frames, [handle](const TimelineFrame& f) {
                 return f.state.lockOn.entity == handle;
             })) {
            const double x = canvas.XOf(frames[span.first]);
            canvas.drawn.insert(LegendMark::LockedOn);
            canvas.Rect(x, top + 5.0, canvas.XAfter(frames[span.second]) - x, 14.0,
                        "fill=\"none\" stroke=\"#ff8f00\" stroke-width=\"1.5\"",
                        "locked on, frames " + std::to_string(frames[span.first].number) + " to " +
                            std::to_string(frames[span.second].number));
        }
        for (const auto& span : Spans(frames, [handle](const TimelineFrame& f) {
                 return f.state.freeAim.entity == handle;
             })) {
            const double x = canvas.XOf(frames[span.first]);
            canvas.drawn.insert(LegendMark::FreeAim);
            canvas.Rect(x, top + 2.0, canvas.XAfter(frames[span.second]) - x, 20.0,
                        "fill=\"none\" stroke=\"#00897b\" stroke-width=\"1.5\" "
                        "stroke-dasharray=\"4,2\"",
                        "aimed at (free aim), frames " + std::to_string(frames[span.first].number) +
                            " to " + std::to_string(frames[span.second].number));
        }
        if (events.Height() > 0.0) {
            canvas.drawn.insert(LegendMark::Event);
        }
        events.Draw(canvas, top, scenario.ShortName(handle) + " ", "#6a1b9a", "#4a148c");
    }
}

// Sadie herself: the stretches while she is off, her keys with what they did, each start of the
// script again (a story load), and each answer left unsaid for a [Voice] setting while she was on.
void DrawSadie(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    const auto off = [](const TimelineFrame& f) { return f.plugin.sadieOff; };
    DottedLabels marks;
    for (size_t index = 0; index < frames.size(); ++index) {
        const TimelineFrame& frame = frames[index];
        std::vector<std::string> words = frame.plugin.keyAnswers;
        const bool offFromStart = off(frame) && (index == 0 || !off(frames[index - 1]));
        if (frame.plugin.restarted) {
            words.insert(words.begin(), "the script starts again");
        }
        if (offFromStart && frame.plugin.keyAnswers.empty()) {
            // By the settings, or as the record key found her when the run goes on from there.
            const std::vector<std::string>& reasons = frame.plugin.unsaidBecause;
            const bool byEnabled = !reasons.empty() && reasons.front() == kOffByEnabled;
            words.emplace_back(byEnabled ? std::string("Sadie off: ") + kOffByEnabled
                                         : std::string("Sadie off"));
        }
        if (!off(frame)) {
            for (const std::string& reason : frame.plugin.unsaidBecause) {
                words.push_back("unsaid: " + reason);
            }
        }
        if (!words.empty()) {
            marks.Add(canvas.XOf(frame), frame.number, Join(words, "; "));
        }
    }
    if (!Any(frames, off) && marks.Height() == 0.0) {
        return;
    }
    const bool restarts = Any(frames, [](const TimelineFrame& f) { return f.plugin.restarted; });
    const double top =
        canvas.Lane("Sadie", 24.0 + marks.Height(),
                    restarts ? "off; keys; restarts; lines unsaid" : "off; keys; lines unsaid");
    for (const auto& span : Spans(frames, off)) {
        canvas.drawn.insert(LegendMark::SadieOff);
        const double x = canvas.XOf(frames[span.first]);
        canvas.Rect(x, top + 6.0, canvas.XAfter(frames[span.second]) - x, 12.0, "fill=\"#b0bec5\"",
                    "Sadie is off, frames " + std::to_string(frames[span.first].number) + " to " +
                        std::to_string(frames[span.second].number));
    }
    marks.Draw(canvas, top, "", "#37474f", "#263238");
}

void DrawCombat(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    if (!Any(frames, [](const TimelineFrame& f) { return f.state.playerInCombat; })) {
        return;
    }
    // The plugin cuts the game's speech in a fight only while QuietGameVoice lets it.
    const bool cutsInCombat = Any(frames, [](const TimelineFrame& f) {
        return f.state.playerInCombat != 0 && f.plugin.quietGameVoice;
    });
    const double top = canvas.Lane("combat", 16.0, cutsInCombat ? "the game's speech is cut" : "");
    canvas.drawn.insert(LegendMark::Combat);
    for (const auto& span :
         Spans(frames, [](const TimelineFrame& f) { return f.state.playerInCombat; })) {
        const double x = canvas.XOf(frames[span.first]);
        canvas.Rect(x, top + 3.0, canvas.XAfter(frames[span.second]) - x, 10.0, "fill=\"#ef9a9a\"",
                    "the player is in combat, frames " + std::to_string(frames[span.first].number) +
                        " to " + std::to_string(frames[span.second].number));
    }
}

// The game's own speech: when it plays, each time the plugin cuts it, and the quiet window after
// a lock-on interaction in which the plugin cuts it, while the settings let it. A new interaction
// restarts the window: each window is drawn up to the next one.
void DrawOwnSpeech(Canvas& canvas) {
    const std::vector<TimelineFrame>& frames = canvas.record->frames;
    const auto opensWindow = [](const TimelineFrame& f) {
        return f.interaction && f.plugin.quietGameVoice;
    };
    const bool any = Any(frames, [&opensWindow](const TimelineFrame& f) {
        return f.state.ambientSpeechPlaying != 0 || opensWindow(f) || !f.plugin.cuts.empty();
    });
    if (!any) {
        return;
    }
    std::vector<size_t> interactions;
    for (size_t index = 0; index < frames.size(); ++index) {
        if (opensWindow(frames[index])) {
            interactions.push_back(index);
        }
    }
    // The caption names what the lane holds: under QuietGameVoice = false no window, and no cut
    // but those that open her lines.
    std::vector<std::string> holds;
    if (Any(frames, [](const TimelineFrame& f) { return f.state.ambientSpeechPlaying != 0; })) {
        holds.emplace_back("playing");
    }
    if (Any(frames, [](const TimelineFrame& f) { return !f.plugin.cuts.empty(); })) {
        const bool quieted = Any(frames, [](const TimelineFrame& f) {
            return std::any_of(f.plugin.cuts.begin(), f.plugin.cuts.end(),
                               [](const SpeechStop& cut) { return !cut.opensLine; });
        });
        holds.emplace_back(quieted ? "cut" : "cut by her lines");
    }
    if (!interactions.empty()) {
        holds.emplace_back("quiet window");
    }
    const double top = canvas.Lane("game's own speech", 36.0, Join(holds, ", "));
    const std::string windowText =
        "quiet window " + std::to_string(static_cast<int>(kQuietWindowSeconds)) + " s";
    for (size_t at = 0; at < interactions.size(); ++at) {
        const TimelineFrame& frame = frames[interactions[at]];
        const double x = canvas.XOf(frame);
        double until = canvas.SecondsOf(frame) + kQuietWindowSeconds;
        std::string title =
            "quiet window after the prompt in frame " + std::to_string(frame.number);
        if (at + 1 < interactions.size()) {
            const TimelineFrame& next = frames[interactions[at + 1]];
            if (canvas.SecondsOf(next) < until) {
                until = canvas.SecondsOf(next);
                title += ", restarted in frame " + std::to_string(next.number);
            }
        }
        const double end = canvas.X(until);
        canvas.Rect(x, top + 20.0, end - x, 12.0, "fill=\"#fff59d\" stroke=\"#f9a825\"", title);
        if (TextWidth(windowText, 9.0) + 6.0 < end - x) {
            canvas.Text(x + 3.0, top + 29.0, windowText, "", 9.0);
        }
    }
    for (const auto& span :
         Spans(frames, [](const TimelineFrame& f) { return f.state.ambientSpeechPlaying; })) {
        const double x = canvas.XOf(frames[span.first]);
        canvas.Rect(x, top + 4.0, canvas.XAfter(frames[span.second]) - x, 8.0, "fill=\"#a5d6a7\"",
                    "the game's own speech plays");
    }
    // Each cut's cross; the word "cut" beside it where no later cross falls on it. The crosses
    // are seen from the last one back, so that the next one's place is known.
    double nextCross = canvas.PlotRight() + kRight;
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        if (frame->plugin.cuts.empty()) {
            continue;
        }
        const double x = canvas.XOf(*frame);
        // The cuts that quiet the game's speech, then the one that opens her line.
        std::vector<std::string> kinds;
        bool opensLine = false;
        for (const SpeechStop& cut : frame->plugin.cuts) {
            if (cut.opensLine) {
                opensLine = true;
            } else {
                kinds.emplace_back(cut.scripted ? "scripted" : "ambient");
            }
        }
        std::vector<std::string> told;
        if (!kinds.empty()) {
            told.push_back("the game's " + Join(kinds, " and ") + " speech is cut");
        }
        if (opensLine) {
            told.emplace_back("her line cuts the game's scripted speech");
        }
        const std::string title =
            "frame " + std::to_string(frame->number) + ": " + Join(told, "; ");
        canvas.svg += "<g class=\"cut\"><title>" + Escape(title) + "</title>";
        canvas.svg += "<path d=\"M" + Num(x - 4.0) + "," + Num(top + 2.0) + " L" + Num(x + 4.0) +
                      "," + Num(top + 14.0) + " M" + Num(x + 4.0) + "," + Num(top + 2.0) + " L" +
                      Num(x - 4.0) + "," + Num(top + 14.0) +
                      "\" stroke=\"#d32f2f\" stroke-width=\"2\"/></g>\n";
        if (x + 7.0 + TextWidth("cut", 9.0) + 3.0 < nextCross - 5.0) {
            canvas.Text(x + 7.0, top + 12.0, "cut", "fill=\"#d32f2f\"", 9.0);
        }
        nextCross = x;
    }
}

// Each kind of mark as the legend shows it: its swatch, of `style` (a colour for a dot or a
// triangle), and its words. In the order of LegendMark.
enum class Swatch { Box, Dot, Up, Down };
struct LegendEntry {
    LegendMark mark;
    Swatch swatch;
    const char* style;
    const char* text;
};
constexpr LegendEntry kLegend[] = {
    {LegendMark::Mounted, Swatch::Box, "fill=\"#bc8f6f\"", "mounted"},
    {LegendMark::Held, Swatch::Box, "fill=\"#90caf9\"", "control held"},
    {LegendMark::Pressed, Swatch::Up, "#2e7d32", "pressed"},
    {LegendMark::Released, Swatch::Down, "#c62828", "released"},
    {LegendMark::Near, Swatch::Box, "fill=\"#d6d6d6\"", "ped near"},
    {LegendMark::LockedOn, Swatch::Box, "fill=\"none\" stroke=\"#ff8f00\" stroke-width=\"1.5\"",
     "locked on"},
    {LegendMark::FreeAim, Swatch::Box,
     "fill=\"none\" stroke=\"#00897b\" stroke-width=\"1.5\" stroke-dasharray=\"4,2\"", "free aim"},
    {LegendMark::Event, Swatch::Dot, "#6a1b9a", "event reported"},
    {LegendMark::Spoken, Swatch::Dot, "#1565c0", "line spoken"},
    {LegendMark::Combat, Swatch::Box, "fill=\"#ef9a9a\"", "combat"},
    {LegendMark::SadieOff, Swatch::Box, "fill=\"#b0bec5\"", "Sadie off"},
};

constexpr bool LegendFollowsTheMarks() {
    for (size_t index = 0; index < std::size(kLegend); ++index) {
        if (static_cast<size_t>(kLegend[index].mark) != index) {
            return false;
        }
    }
    return std::size(kLegend) == static_cast<size_t>(LegendMark::SadieOff) + 1;
}
static_assert(LegendFollowsTheMarks(), "one legend entry for each mark, in LegendMark's order");

// The kinds of mark the picture holds, each with its swatch.
void DrawLegend(Canvas& canvas) {
    if (canvas.drawn.empty()) {
        return;
    }
    const double top = canvas.y + 6.0;
    double x = canvas.left;
    for (const LegendMark mark : canvas.drawn) {
        const LegendEntry& entry = kLegend[static_cast<size_t>(mark)];
        const std::string style = entry.style;
        switch (entry.swatch) {
            case Swatch::Box:
                canvas.svg += "<rect x=\"" + Num(x) + "\" y=\"" + Num(top + 2.0) +
                              "\" width=\"12\" height=\"9\" " + style + "/>";
                break;
            case Swatch::Dot:
                canvas.svg += "<circle cx=\"" + Num(x + 6.0) + "\" cy=\"" + Num(top + 6.5) +
                              "\" r=\"4\" fill=\"" + style + "\"/>";
                break;
            case Swatch::Up:
            case Swatch::Down: {
                const bool up = entry.swatch == Swatch::Up;
                const double tip = up ? top + 1.0 : top + 11.0;
                const double foot = up ? top + 11.0 : top + 1.0;
                canvas.svg += "<path d=\"M" + Num(x + 1.0) + "," + Num(foot) + " L" +
                              Num(x + 11.0) + "," + Num(foot) + " L" + Num(x + 6.0) + "," +
                              Num(tip) + " Z\" fill=\"" + style + "\"/>";
                break;
            }
        }
        canvas.Text(x + 16.0, top + 10.0, entry.text, "fill=\"#444444\"", 10.0);
        x += 26.0 + TextWidth(entry.text, 10.0);
    }
    canvas.y = top + 18.0;
}

// The left margin: wide enough for the longest lane name.
double LeftMargin(const Scenario& scenario, const std::vector<TimelineFrame>& frames) {
    double widest = 0.0;
    for (const int32_t handle : PedHandles(frames)) {
        widest = std::max(widest, TextWidth(scenario.ShortName(handle), kFontSize, true));
    }
    for (const std::string& name : ControlNames(frames)) {
        widest = std::max(widest, TextWidth(ControlName(name), kFontSize, true));
    }
    widest = std::min(widest, kMaxLaneNameWidth);
    return std::max(kMinLeft, std::ceil(widest + 24.0));
}

struct Picture {
    std::string svg;
    double height = 0.0;
    // How many rows the spoken-line labels took, which TimelineSvg needs to choose the limit for a
    // second drawing.
    size_t labelRows = 0;
};

Picture DrawPicture(const Scenario& scenario, const TimelineRecord& record, size_t maxLabelRows,
                    double maxHeight) {
    Canvas canvas;
    canvas.record = &record;
    const std::vector<TimelineFrame>& frames = record.frames;
    const size_t count = frames.size();
    canvas.left = LeftMargin(scenario, frames);
    canvas.plotWidth = std::clamp(4.0 * static_cast<double>(count), 1000.0, 24000.0);
    canvas.stepSeconds = static_cast<double>(scenario.stepNanos) / 1e9;
    if (!frames.empty()) {
        canvas.originNanos = frames.front().clockNanos;
        canvas.totalSeconds = std::max(canvas.SecondsOf(frames.back()) + canvas.stepSeconds, 1e-3);
    }

    const std::string title = scenario.name.empty() ? scenario.file : scenario.name;
    char length[96];
    std::snprintf(length, sizeof length, ": %zu frames, %.1f s at %.2f ms a frame", count,
                  canvas.totalSeconds, canvas.stepSeconds * 1e3);
    // The title and the summary fit the time axis's width.
    const double headWidth = canvas.left + canvas.plotWidth - 12.0;
    canvas.Text(12.0, 22.0, title, "font-weight=\"bold\"", 15.0, false, headWidth);
    canvas.Text(12.0, 38.0, scenario.file + length, "fill=\"#555555\"", kFontSize, false,
                headWidth);
    canvas.y = 50.0;

    Picture picture;
    if (!frames.empty()) {
        const double axisTop = canvas.y;
        canvas.y += 44.0;
        picture.labelRows = DrawSpoken(canvas, scenario, maxLabelRows, maxHeight);
        DrawDraws(canvas);
        DrawRiding(canvas);
        DrawCooldowns(canvas);
        DrawStopHold(canvas);
        DrawControls(canvas);
        DrawPeds(canvas, scenario);
        DrawSadie(canvas);
        DrawCombat(canvas);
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

    // Whole pixels, so that a rendering is exactly the picture's size.
    const double width =
        std::ceil(std::max(canvas.left + canvas.plotWidth + kRight, canvas.rightmost + 8.0));
    picture.height = std::ceil(canvas.y + 10.0);
    std::string& svg = picture.svg;
    svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Num(width) +
           "\" height=\"" + Num(picture.height) + "\" viewBox=\"0 0 " + Num(width) + " " +
           Num(picture.height) + "\" font-family=\"" + kFont + "\" font-size=\"" + Num(kFontSize) +
           "\">\n";
    svg += "<title>" + Escape(title) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + Num(width) + "\" height=\"" + Num(picture.height) +
           "\" fill=\"#ffffff\"/>\n";
    svg += "<g class=\"lanes\">\n" + canvas.backgrounds + "</g>\n";
    svg += "<g class=\"guides\">\n" + canvas.guides + "</g>\n";
    svg += "<g class=\"marks\">\n" + canvas.svg + "</g>\n";
    svg += "</svg>\n";
    return picture;
}

}  // namespace

void TakeTimelineFrame(TimelineRecord& record, const Scenario& scenario, const World& world,
                       int number) {
    TimelineFrame frame;
    frame.number = number;
    frame.clockNanos = world.clockNanos;
    const WorldFields& fields = world.state;
    frame.state = fields;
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
    for (const Draw& draw : world.Draws()) {
        if (draw.frame == number) {
            frame.draws.push_back(draw);
        }
    }
    // A rob or positive prompt that the plugin saw pressed is an interaction, answered or not.
    frame.interaction =
        world.pressedSeen.count(kRobPrompt) > 0 || world.pressedSeen.count(kPositivePrompt) > 0;
    frame.plugin = record.reading.Follow(scenario, world, number);
    record.frames.push_back(std::move(frame));
}

std::string TimelineSvg(const Scenario& scenario, const TimelineRecord& record, double maxHeight) {
    // The first drawing has no limit on label rows, so its height tells how much there is to save.
    // Most of the layout follows from the rows, so the picture is drawn afresh rather than cut.
    Picture picture = DrawPicture(scenario, record, SIZE_MAX, maxHeight);
    if (picture.height > maxHeight) {
        // Give up label rows until the picture fits, and say how many labels that left out.
        const double over = picture.height - maxHeight;
        // The extra row pays for the note about missing labels, which is as high as a row. If the
        // picture is 30 pixels too tall, 30 / 14 rounds up to 3, and 4 rows go: that saves 56
        // pixels, the note takes 14, and 42 are left to cover the 30.
        const auto fewer = static_cast<size_t>(std::ceil(over / kLabelRowHeight)) + 1;
        // At least one row stays, and the test before the subtraction keeps the unsigned value
        // from wrapping round. The other lanes are not shortened, so a run with many of them can
        // still come out taller than `maxHeight`.
        const size_t rows = picture.labelRows > fewer ? picture.labelRows - fewer : 1;
        picture = DrawPicture(scenario, record, rows, maxHeight);
    }
    // A member of a local object is not moved on return by itself, so without std::move the whole
    // text would be copied.
    return std::move(picture.svg);
}

}  // namespace sim
