/*
 * Reads a station from TOML text, checks it and stores it as the module takes it: degree and
 * minute fields, and amplitudes with local phase lags. load_station() and builtin_station() both
 * go through parse_station(), which parses the text and hands the table to a Reader. Problems come
 * out as StationError whose message begins with the source name. station_to_toml() goes the other
 * way and writes the stored values with phases marked local, so reading them back does not shift
 * them a second time.
 */
#include "station.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "constituents.hpp"

namespace ebbon_cli {

// The text of examples/apra-harbor.toml, compiled in (builtin_station.cpp).
extern const char builtin_station_text[];

namespace {

// Reads one station file; every error names the file and, where it can, the
// line and the value.
class Reader {
public:
    // Both arguments are kept as references, so a Reader must not outlive them; parse_station()
    // uses it within a single expression.
    Reader(const toml::table& root, const std::string& source) : root_(root), source_(source) {}

    Station read() {
        // Unknown keys are refused before any field is read, so a misspelled name is reported as
        // such and not as a missing field.
        for (auto&& [key, node] : root_) {
            if (key.str() != "name" && key.str() != "latitude" && key.str() != "longitude" &&
                key.str() != "mean_level" && key.str() != "units" && key.str() != "phase" &&
                key.str() != "constituents")
                fail(key.source(), fmt::format("unknown field '{}'", key.str()));
        }
        Station st;
        st.name = text("name");
        st.units = text("units");
        position("latitude", 90.0, st.lat_deg, st.lat_min);
        // Has to come before the constituents, because their Greenwich phases are shifted by the
        // longitude stored here.
        position("longitude", 180.0, st.lon_deg, st.lon_min);
        st.mean_level = static_cast<float>(number(required("mean_level"), "mean_level"));

        // The node is kept beside its text so that a wrong value can be reported with its line.
        const toml::node& phase_node = required("phase");
        const std::string phase = text("phase");
        if (phase != "greenwich" && phase != "local")
            fail(phase_node.source(),
                 fmt::format("phase must be \"greenwich\" or \"local\", not {}", shown(phase_node)));
        constituents_of(required("constituents"), phase == "greenwich", st);
        return st;
    }

private:
    // Since this does not return, code after a failed check may use the checked value without
    // testing it again.
    [[noreturn]] void fail(const toml::source_region& where, const std::string& what) const {
        throw StationError(fmt::format("{}:{}: {}", source_, where.begin.line, what));
    }

    static std::string shown(const toml::node& node) {
        std::ostringstream out;
        // visit() passes the node as its concrete type, which lets the stream print tables and
        // arrays as well as single values.
        node.visit([&](auto&& value) { out << value; });
        return out.str();
    }

    const toml::node& required(std::string_view key) const {
        const toml::node* node = root_.get(key);
        // An absent field has no position in the text, so this message names the source without a
        // line.
        if (!node) throw StationError(fmt::format("{}: missing field '{}'", source_, key));
        return *node;
    }

    std::string text(std::string_view key) const {
        const toml::node& node = required(key);
        // The exact form accepts nothing but a TOML string, so a number is refused and not
        // converted.
        const auto value = node.value_exact<std::string>();
        if (!value || value->empty())
            fail(node.source(), fmt::format("{} must be a non-empty string, not {}", key, shown(node)));
        return *value;
    }

    double number(const toml::node& node, std::string_view what) const {
        // Whole numbers and decimals both pass, so 2 and 2.0 are equal here; strings and booleans
        // do not. TOML also allows inf and nan, which the next check turns away.
        const auto value = node.is_number() ? node.value<double>() : std::nullopt;
        if (!value || !std::isfinite(*value))
            fail(node.source(), fmt::format("{} must be a finite number, not {}", what, shown(node)));
        return *value;
    }

    // A latitude or longitude: [degrees, minutes] of the same sign, or
    // decimal degrees, which are split into whole degrees and minutes.
    void position(std::string_view key, double limit, float& degrees, float& minutes) const {
        const toml::node& node = required(key);
        if (const toml::array* parts = node.as_array()) {
            if (parts->size() != 2)
                fail(node.source(),
                     fmt::format("{} must be [degrees, minutes] or a decimal number, not {}", key,
                                 shown(node)));
            const double d = number((*parts)[0], key), m = number((*parts)[1], key);
            // Zero goes with either sign, so [0, -30] is valid and means half a degree south or
            // west.
            if ((d < 0 && m > 0) || (d > 0 && m < 0))
                fail(node.source(), fmt::format("{} {}: degrees and minutes must have the same sign",
                                                key, shown(node)));
            if (std::fabs(m) >= 60)
                fail(node.source(), fmt::format("{} {}: minutes must lie below 60", key, shown(node)));
            degrees = static_cast<float>(d);
            minutes = static_cast<float>(m);
        } else {
            const double value = number(node, key);
            // Truncation goes toward zero, which gives both parts the same sign: -13.75 becomes
            // -13 degrees and -45 minutes.
            const double whole = std::trunc(value);
            degrees = static_cast<float>(whole);
            minutes = static_cast<float>((value - whole) * 60.0);
        }
        // One check covers both ways of writing a position and uses the rounded values that were
        // stored. For latitude, [90, 0] passes and [90, 1] does not.
        const double combined = double(degrees) + double(minutes) / 60.0;
        if (std::fabs(combined) > limit)
            fail(node.source(), fmt::format("{} {} lies beyond ±{}", key, shown(node), limit));
    }

    void constituents_of(const toml::node& node, bool greenwich, Station& st) const {
        const toml::table* table = node.as_table();
        if (!table)
            fail(node.source(), fmt::format("constituents must be a table, not {}", shown(node)));
        // Holds the spelling first used for each index, because two different names may lead to
        // the same constituent and the message shows both.
        std::array<std::optional<std::string>, EBBON_CONSTITUENTS> seen;
        const double longitude = st.longitude();
        for (auto&& [key, value] : *table) {
            const std::string name(key.str());
            const auto index = find_constituent(name);
            if (!index)
                fail(key.source(), fmt::format("unknown constituent '{}'; known symbols: {}", name,
                                               symbol_list()));
            if (seen[*index])
                fail(key.source(), fmt::format("constituent '{}' is given twice (also as '{}')", name,
                                               *seen[*index]));
            seen[*index] = name;

            const toml::array* pair = value.as_array();
            if (!pair || pair->size() != 2)
                fail(value.source(), fmt::format("{} must be [amplitude, phase in degrees], not {}",
                                                 name, shown(value)));
            const double amplitude = number((*pair)[0], name + " amplitude");
            const double phase = number((*pair)[1], name + " phase");
            if (amplitude < 0)
                fail(value.source(), fmt::format("{} amplitude {} is negative", name, shown((*pair)[0])));
            st.amplitude[*index] = static_cast<float>(amplitude);
            // Greenwich phases are moved to the station's meridian; local ones are stored as
            // given, without being brought into 0 to 360.
            st.phase_lag[*index] =
                greenwich ? local_phase(phase, constituents()[*index].species, longitude)
                          : static_cast<float>(phase);
        }
    }

    const toml::table& root_;
    const std::string& source_;
};

}  // namespace

float local_phase(double greenwich, int species, double longitude) {
    // Phase 300 with species 2 at longitude 144.75 gives 589.5, which reduces to 229.5. fmod keeps
    // the sign of its input, so west longitudes can give a negative rest: 20 - 300 = -280, which
    // becomes 80.
    double kappa = std::fmod(greenwich + species * longitude, 360.0);
    if (kappa < 0) kappa += 360.0;
    const float result = static_cast<float>(kappa);
    // A double just below 360 can round up to 360 as a float, so it is wrapped to 0 to keep the
    // result below 360.
    return result >= 360.0f ? 0.0f : result;
}

Station parse_station(std::string_view text, const std::string& source) {
    toml::table root;
    try {
        // The source name serves the messages only; the text is already in memory. Syntax errors
        // are turned into StationError so that callers have one type to catch.
        root = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        throw StationError(fmt::format("{}:{}: {}", source, e.source().begin.line, e.description()));
    }
    return Reader(root, source).read();
}

Station load_station(const std::string& path) {
    std::error_code ec;
    // Some systems let a directory be opened as a stream and fail only on reading, so it is
    // refused first with a clear reason. With ec the test does not throw, and a missing path goes
    // on to the open below.
    if (std::filesystem::is_directory(path, ec))
        throw StationError(fmt::format("{}: cannot read: {}", path, std::strerror(EISDIR)));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw StationError(fmt::format("{}: cannot read: {}", path, std::strerror(errno)));
    std::ostringstream text;
    text << in.rdbuf();
    // Only a real read error counts. An empty file passes and is then reported by the Reader as
    // missing its name.
    if (in.bad()) throw StationError(fmt::format("{}: cannot read: {}", path, std::strerror(errno)));
    return parse_station(text.str(), path);
}

const char* builtin_station_name() { return "built-in station (examples/apra-harbor.toml)"; }

const Station& builtin_station() {
    // Parsed on the first call and kept until the program ends, so the returned reference may be
    // held. The language makes this initialization run once even with several threads.
    static const Station station = parse_station(builtin_station_text, builtin_station_name());
    return station;
}

std::string station_to_toml(const Station& st) {
    std::ostringstream name;
    // Streaming a TOML value adds the quotes and escapes, so a name that contains quotes still
    // reads back.
    name << toml::value<std::string>(st.name);
    std::ostringstream units;
    units << toml::value<std::string>(st.units);

    std::string out;
    out += "# The station as the module sees it: degree and minute fields, and each\n"
           "# constituent's amplitude and local phase lag (degrees, referred to the\n"
           "# station meridian and zone time UTC+9), in the module's order.\n";
    out += fmt::format("name = {}\n", name.str());
    // The fields use the shortest digits that give back the same float; the decimal degrees stand
    // in a comment and are ignored on reading.
    out += fmt::format("latitude = [{}, {}]     # {} degrees, north positive\n", st.lat_deg, st.lat_min,
                       static_cast<float>(st.latitude()));
    out += fmt::format("longitude = [{}, {}]    # {} degrees, east positive\n", st.lon_deg, st.lon_min,
                       static_cast<float>(st.longitude()));
    out += fmt::format("mean_level = {}\n", st.mean_level);
    out += fmt::format("units = {}\n", units.str());
    out += "phase = \"local\"\n\n[constituents]\n";
    for (int i = 0; i < EBBON_CONSTITUENTS; ++i) {
        // Formatted as one piece first, so that the padding applies to the whole pair and the
        // trailing comments line up.
        const std::string value = fmt::format("[{}, {}]", st.amplitude[i], st.phase_lag[i]);
        out += fmt::format("{:<8}= {:<24}# {:2}, species {}\n", constituents()[i].symbol, value, i,
                           constituents()[i].species);
    }
    return out;
}

}  // namespace ebbon_cli
