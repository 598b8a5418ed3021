// ratio_chart.cpp -- the benchmark's ratio table (ratios.json) as an SVG bar chart with targets
//
// Usage: ratio_chart ratios.json chart.svg
// One bar per ratio that has a target, on a logarithmic axis; the target is a black tick,
// the bar green where the target is met and red where it is missed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns the benchmark's ratio table into an SVG bar chart. The table is read by plain text search,
// not by a JSON parser, so it relies on the exact spacing and flat objects of the benchmark's own
// output. main loads the whole file, ReadRatios keeps the entries that can be judged, and Chart
// draws them in file order. Usage errors exit with 2, read, content or write errors with 1.
struct Ratio {
    std::string label;
    double value = 0, limit = 0;
};

// The text of "key": "text" or the number of "key": number in one JSON object.
bool FindString(const std::string& object, const std::string& key, std::string* out) {
    // The tag includes one space after the colon and the opening quote; any other spacing counts
    // as not found.
    const std::string tag = "\"" + key + "\": \"";
    const size_t at = object.find(tag);
    if (at == std::string::npos) return false;
    // The text ends at the next quote and no escapes are decoded, so labels must contain neither.
    const size_t end = object.find('"', at + tag.size());
    if (end == std::string::npos) return false;
    *out = object.substr(at + tag.size(), end - at - tag.size());
    return true;
}

bool FindNumber(const std::string& object, const std::string& key, double* out) {
    const std::string tag = "\"" + key + "\": ";
    const size_t at = object.find(tag);
    if (at == std::string::npos) return false;
    char* end = nullptr;
    const char* start = object.c_str() + at + tag.size();
    *out = std::strtod(start, &end);
    // strtod leaves `end` at `start` when no number is there, as with null.
    return end != start;
}

// The ratios with a target, in the file's order; false when the file has none or is not
// the benchmark's table.
bool ReadRatios(const std::string& text, std::vector<Ratio>* ratios) {
    size_t at = text.find("\"ratios\"");
    if (at == std::string::npos) return false;
    // Every brace from here to the end of the text is taken as a ratio, and each object ends at
    // the first closing brace, so nothing may be nested. One object lacking a field rejects the
    // whole table.
    while ((at = text.find('{', at + 1)) != std::string::npos) {
        const size_t end = text.find('}', at);
        if (end == std::string::npos) return false;
        const std::string object = text.substr(at, end - at);
        Ratio r;
        if (!FindString(object, "label", &r.label) || !FindNumber(object, "value", &r.value) ||
            !FindNumber(object, "limit", &r.limit))
            return false;
        // Zero or negative values are dropped, as they have no place on a logarithmic axis.
        if (r.limit != 0 && r.value > 0) ratios->push_back(r);
        at = end;
    }
    return !ratios->empty();
}

// Works on the original characters one by one, so the & of an inserted entity is not escaped
// again. Quotes pass unchanged: the result suits element text, not attributes.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string Chart(const std::vector<Ratio>& ratios) {
    constexpr double CHART_LEFT = 330, CHART_WIDTH = 520, ROW_HEIGHT = 26, CHART_TOP = 40;
    constexpr double AXIS_LOW = 0.1, AXIS_HIGH = 100;  // axis range, logarithmic
    // Maps a ratio to its x position. Three decades share 520 units, so 1 lands at 330 + 520/3,
    // about 503, and 10 at about 677. Values off the axis are held at its ends.
    const auto X = [&](double v) {
        const double clamped = v < AXIS_LOW ? AXIS_LOW : v > AXIS_HIGH ? AXIS_HIGH : v;
        return CHART_LEFT +
               CHART_WIDTH * std::log10(clamped / AXIS_LOW) / std::log10(AXIS_HIGH / AXIS_LOW);
    };
    const double height = CHART_TOP + ROW_HEIGHT * static_cast<double>(ratios.size()) + 40;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << CHART_LEFT + CHART_WIDTH + 70
        << "\" height=\"" << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"10\" y=\"20\" font-size=\"14\">Time ratios (median) against their targets; "
           "black tick: "
           "target, log scale</text>\n";
    // SVG paints in document order, so the grid comes first and the bars cover it.
    for (double tick : {0.1, 0.3, 1.0, 3.0, 10.0, 30.0, 100.0}) {
        svg << "<line x1=\"" << X(tick) << "\" y1=\"" << CHART_TOP - 8 << "\" x2=\"" << X(tick)
            << "\" y2=\"" << height - 30 << "\" stroke=\"#ddd\"/>\n";
        svg << "<text x=\"" << X(tick) << "\" y=\"" << height - 14 << "\" text-anchor=\"middle\">"
            << tick << "</text>\n";
    }
    double y = CHART_TOP;
    for (const Ratio& r : ratios) {
        // The sign of the limit gives the direction: -15 becomes target 15 with "at least", so 18
        // passes and 12 fails.
        const bool atMost = r.limit > 0;
        const double target = atMost ? r.limit : -r.limit;
        const bool met = atMost ? r.value <= target : r.value >= target;
        svg << "<text x=\"" << CHART_LEFT - 8 << "\" y=\"" << y + 14 << "\" text-anchor=\"end\">"
            << Escaped(r.label) << "</text>\n";
        // Bars start at 0.1, not at zero, so their lengths compare logarithms.
        svg << "<rect x=\"" << CHART_LEFT << "\" y=\"" << y + 3 << "\" width=\""
            << X(r.value) - CHART_LEFT << "\" height=\"" << ROW_HEIGHT - 8 << "\" fill=\""
            << (met ? "#4a9d4a" : "#c84a3c") << "\"/>\n";
        svg << "<line x1=\"" << X(target) << "\" y1=\"" << y << "\" x2=\"" << X(target)
            << "\" y2=\"" << y + ROW_HEIGHT - 2 << "\" stroke=\"black\" stroke-width=\"3\"/>\n";
        char value[32];
        // The operators are already written as entities, since this text bypasses Escaped. Longer
        // output is cut to the buffer.
        std::snprintf(value, sizeof value, "%.2f %s %.2f", r.value,
                      atMost ? "&lt;=" : "&gt;=", target);
        // Starts beyond whichever reaches further right, bar or tick, so the text covers neither.
        svg << "<text x=\"" << X(r.value > target ? r.value : target) + 6 << "\" y=\"" << y + 14
            << "\">" << value << "</text>\n";
        y += ROW_HEIGHT;
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ratio_chart ratios.json chart.svg\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "ratio_chart: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Ratio> ratios;
    if (!ReadRatios(text.str(), &ratios)) {
        std::fprintf(stderr, "ratio_chart: %s holds no ratio with a target\n", argv[1]);
        return 1;
    }
    // Opened only once the ratios are read, so bad input leaves an existing chart untouched.
    std::ofstream out(argv[2]);
    out << Chart(ratios);
    // Also catches a failed open, after which the insertion writes nothing.
    if (!out) {
        std::fprintf(stderr, "ratio_chart: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
