// Station files read: the TOML text checked, made ASCII for the parser and
// turned into a station; the file read whole; the built-in station.
#include "ebbon_host/station.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "ebbon_host/constituents.hpp"
#include "ebbon_host/text.hpp"
#include "ebbon_host/zone.hpp"

namespace ebbon_host {

// The text of examples/apra-harbor.toml, compiled in (builtin_station.cpp).
extern const char builtin_station_text[];

namespace {

// Heights (amplitudes, mean level, height corrections) lie below a million
// of the station's unit.
constexpr double height_bound = 1e6;

// Reads one station file; every error names the file and, where it can, the
// line and the value.
class Reader {
public:
    // Root, source and resolver are held by reference, so all three must outlive the Reader.
    Reader(const toml::table& root, const std::string& source, const ReferenceResolver& resolve)
        : root_(root), source_(source), resolve_(resolve) {}

    // The order of the steps matters: units must be known before the reference is resolved, the
    // longitude before Greenwich phases are converted, and the mean level before current_of moves
    // it. An offset station returns early, with no mean level, phase or constituents of its own.
    Station read() {
        const bool offset = root_.get("reference") != nullptr;
        // All the names are checked before a value is read, so a misspelt optional field such as
        // 'datum' is reported instead of being passed over.
        for (auto&& [key, node] : root_) {
            const std::string_view k = key.str();
            const bool common = k == "name" || k == "latitude" || k == "longitude" || k == "units" || k == "datum" ||
                                k == "zone" || k == "kind" || k == "flood_direction" || k == "ebb_direction";
            const bool harmonic = k == "mean_level" || k == "phase" || k == "constituents";
            const bool offsets = k == "reference" || k == "offsets";
            if (!common && !harmonic && !offsets)
                fail(key.source(), fmt::format("unknown field '{}'", escaped_excerpt(k)));
            if (offset && harmonic)
                fail(key.source(), fmt::format("field '{}' does not belong to an offset station (one "
                                               "with a reference)",
                                               k));
            if (!offset && k == "offsets") fail(key.source(), "field 'offsets' needs a 'reference' station");
        }
        Station st;
        st.name = text("name");
        st.units = text("units");
        if (root_.get("datum")) st.datum = text("datum");
        if (root_.get("zone")) {
            st.zone = text("zone");
            // Parsed only as a check: the station keeps the text, and a bad zone is reported here
            // with its line.
            try {
                Zone::parse(st.zone);
            } catch (const ZoneError& e) {
                fail(root_.get("zone")->source(), e.what());
            }
        }
        position("latitude", 90.0, st.lat_deg, st.lat_min);
        position("longitude", 180.0, st.lon_deg, st.lon_min);
        const std::string kind = root_.get("kind") ? text("kind") : "tide";
        if (kind != "tide" && kind != "current")
            fail(root_.get("kind")->source(),
                 fmt::format("kind must be \"tide\" or \"current\", not {}", shown(*root_.get("kind"))));
        for (const char* key : {"flood_direction", "ebb_direction"})
            if (kind != "current" && root_.get(key))
                fail(root_.get(key)->source(), fmt::format("field '{}' belongs to a current station (kind = "
                                                           "\"current\")",
                                                           key));
        if (kind == "current" && offset)
            fail(root_.get("reference")->source(),
                 "a current station file gives its own constants: an offset current station cannot be described");
        if (offset) {
            reference_of(st);
            return st;
        }
        st.mean_level = static_cast<float>(number(required("mean_level"), "mean_level", height_bound));

        // The node is kept beside its text so that the message can give its line and value.
        const toml::node& phase_node = required("phase");
        const std::string phase = text("phase");
        if (phase != "greenwich" && phase != "local")
            fail(phase_node.source(),
                 fmt::format("phase must be \"greenwich\" or \"local\", not {}", shown(phase_node)));
        constituents_of(required("constituents"), phase == "greenwich", st);
        current_of(st);
        return st;
    }

private:
    // Since this never returns, callers can use a pointer or optional straight after the check
    // that calls it.
    [[noreturn]] void fail(const toml::source_region& where, const std::string& what) const {
        throw StationError(fmt::format("{}:{}: {}", source_, where.begin.line, what));
    }

    // A value as the file has it, for a message: a short excerpt on one
    // line, control characters escaped.  Written here rather than by the
    // TOML library's printer.
    static std::string shown(const toml::node& node) { return escaped_excerpt(written(node, 0)); }

    static std::string written(const toml::node& node, int depth) {
        if (const auto* s = node.as_string()) return "'" + s->get() + "'";
        if (const auto* i = node.as_integer()) return fmt::format("{}", i->get());
        if (const auto* f = node.as_floating_point()) return fmt::format("{}", f->get());
        if (const auto* b = node.as_boolean()) return b->get() ? "true" : "false";
        if (const auto* a = node.as_array()) {
            // Limits the recursion on nested arrays: four levels deep, [[[[1]]]] is shown as
            // [[[[...]]]].
            if (depth > 2) return "[...]";
            std::string out = "[";
            // No further elements are added once the text has 80 characters, so a huge array costs
            // little; the bracket is closed all the same.
            for (std::size_t k = 0; k < a->size() && out.size() < 80; ++k)
                out += (k ? ", " : "") + written((*a)[k], depth + 1);
            return out + "]";
        }
        if (node.is_table()) return "a table";
        return "a date or time";
    }

    // A missing field has no node and so no line, which is why this message names only the source.
    const toml::node& required(std::string_view key) const {
        const toml::node* node = root_.get(key);
        if (!node) throw StationError(fmt::format("{}: missing field '{}'", source_, key));
        return *node;
    }

    // A text field: not empty, no control characters (they would reach
    // terminals and pictures as they are).
    std::string text(std::string_view key) const {
        const toml::node& node = required(key);
        // The exact form does no conversion, so a number or a boolean is refused where text is
        // wanted.
        const auto value = node.value_exact<std::string>();
        if (!value || value->empty())
            fail(node.source(), fmt::format("{} must be a non-empty string, not {}", key, shown(node)));
        if (has_control(*value)) fail(node.source(), fmt::format("{} {} holds a control character", key, shown(node)));
        return *value;
    }

    // A number that is finite as the module's float will have it, and
    // below `bound` in magnitude.
    double number(const toml::node& node, std::string_view what, double bound = HUGE_VAL) const {
        // Integers and floats both pass; any other type leaves the value empty and fails below.
        const auto value = node.is_number() ? node.value<double>() : std::nullopt;
        // The test is made on the float because that is what the station stores: 1e39 is finite as
        // a double but not as a float.
        const float as_float = value ? static_cast<float>(*value) : 0.0f;
        if (!value || !std::isfinite(as_float))
            fail(node.source(), fmt::format("{} must be a finite number (as a float), not {}", what, shown(node)));
        // The bound is applied after rounding: 999999.99 becomes 1000000 as a float and so fails a
        // bound of 1e6. The default bound lets every finite value through. The caller gets the
        // double, not the rounded value.
        if (!(std::fabs(as_float) < bound))
            fail(node.source(), fmt::format("{} {} is not below {:g} in magnitude", what, shown(node), bound));
        return *value;
    }

    // A latitude or longitude: [degrees, minutes] of the same sign, or
    // decimal degrees, which are split into whole degrees and minutes.
    void position(std::string_view key, double limit, float& degrees, float& minutes) const {
        const toml::node& node = required(key);
        if (const toml::array* parts = node.as_array()) {
            if (parts->size() != 2)
                fail(node.source(),
                     fmt::format("{} must be [degrees, minutes] or a decimal number, not {}", key, shown(node)));
            const double d = number((*parts)[0], key), m = number((*parts)[1], key);
            // Zero goes with either sign, so [0, -30] is a valid half degree south or west.
            if ((d < 0 && m > 0) || (d > 0 && m < 0))
                fail(node.source(),
                     fmt::format("{} {}: degrees and minutes must have the same sign", key, shown(node)));
            // Compared as a float, since 59.9999999 would be stored as 60. Minutes written out in
            // the file are refused here, whereas split_degrees carries them into the degrees.
            if (std::fabs(static_cast<float>(m)) >= 60.0f)
                fail(node.source(), fmt::format("{} {}: minutes must lie below 60", key, shown(node)));
            degrees = static_cast<float>(d);
            minutes = static_cast<float>(m);
        } else {
            split_degrees(number(node, key), degrees, minutes);
        }
        // The limit holds for both fields together: a latitude of [90, 0] passes and [90, 1] does
        // not.
        const double combined = double(degrees) + double(minutes) / 60.0;
        if (std::fabs(combined) > limit)
            fail(node.source(), fmt::format("{} {} lies beyond ±{}", key, shown(node), limit));
    }

    // A current station (kind = "current"): speeds in knots, or a harmonic
    // sum in knots² whose signed root plus the mean level (the mean
    // current, knots) is the speed; the flood and ebb directions, whole
    // degrees true in [0, 360), where given.
    void current_of(Station& st) const {
        // For a tide station st.current stays unset, which is how the writer tells the two kinds
        // apart.
        if (!root_.get("kind") || text("kind") != "current") return;
        auto info = std::make_shared<CurrentInfo>();
        // Here mean_level is a speed in knots while the constituents are in knots squared, so it
        // must not stay in the harmonic sum. It moves to the current's own mean and the station's
        // level becomes 0.
        if (st.units == "knots^2") {
            info->squared = true;
            info->mean = st.mean_level;
            st.mean_level = 0;
        } else if (st.units != "knots") {
            fail(required("units").source(),
                 fmt::format("a current station's units are \"knots\" or \"knots^2\", not {}",
                             shown(required("units"))));
        }
        // Both forms end up with the unit \"knots\"; only the squared flag remembers which one the
        // file used, and the writer needs it to restore the original unit.
        st.units = "knots";
        for (const auto& [key, field] :
             {std::pair{"flood_direction", &info->flood_direction}, {"ebb_direction", &info->ebb_direction}}) {
            const toml::node* node = root_.get(key);
            // A direction left out keeps the value CurrentInfo starts with.
            if (!node) continue;
            const double d = number(*node, key);
            // The range and wholeness tests come before the cast to int, which therefore loses
            // nothing. North is 0, as 360 is refused.
            if (!(d >= 0 && d < 360) || d != std::floor(d))
                fail(node->source(),
                     fmt::format("{} must be whole degrees true in [0, 360), not {}", key, shown(*node)));
            *field = int(d);
        }
        st.current = std::move(info);
    }

    // An offset station: the reference it names, and [offsets] with
    // high = [minutes, factor, add] and low = [...].
    void reference_of(Station& st) const {
        const toml::node& ref_node = required("reference");
        st.reference_key = text("reference");
        const toml::node& node = required("offsets");
        const toml::table* table = node.as_table();
        if (!table) fail(node.source(), fmt::format("offsets must be a table, not {}", shown(node)));
        // Strict like the top level: a misspelt key is reported by its own name, before a missing
        // high or low is.
        for (auto&& [key, value] : *table)
            if (key.str() != "high" && key.str() != "low")
                fail(key.source(), fmt::format("unknown field 'offsets.{}' (high or low)", escaped_excerpt(key.str())));
        st.offsets.high = offset_pair(*table, "high", node);
        st.offsets.low = offset_pair(*table, "low", node);
        // A caller that passes an empty resolver accepts harmonic stations only.
        if (!resolve_) fail(ref_node.source(), "offset stations cannot be read here");
        try {
            // The resolver also receives this station's unit, which read() has already filled in.
            // Whatever standard exception it throws is rethrown as a StationError at the line of
            // the reference, with the inner message kept.
            st.reference = std::make_shared<const Station>(resolve_(st.reference_key, st.units));
        } catch (const std::exception& e) {
            fail(ref_node.source(), fmt::format("reference {}: {}", shown(ref_node), e.what()));
        }
        // References go one level deep: the station referred to must have constituents of its own,
        // so chains and loops cannot form.
        if (st.reference->is_offset())
            fail(ref_node.source(), fmt::format("reference {} is an offset station itself", shown(ref_node)));
    }

    // Reads one triple: [-12, 1.05, 0.2] means 12 minutes earlier, heights times 1.05, then 0.2 of
    // the station's unit added. The parent node serves only to give a line when the key is absent.
    OffsetPair offset_pair(const toml::table& table, std::string_view key, const toml::node& parent) const {
        const toml::node* node = table.get(key);
        if (!node) fail(parent.source(), fmt::format("missing field 'offsets.{}'", key));
        const toml::array* parts = node->as_array();
        if (!parts || parts->size() != 3)
            fail(node->source(), fmt::format("offsets.{} must be [minutes to add, height factor, height "
                                             "to add], not {}",
                                             key, shown(*node)));
        const std::string what = fmt::format("offsets.{}", key);
        // No bound is given here because the test below limits the minutes to a day either way,
        // which also makes the cast to int exact.
        const double minutes = number((*parts)[0], what + " minutes");
        const double factor = number((*parts)[1], what + " factor", height_bound);
        const double add = number((*parts)[2], what + " add", height_bound);
        if (minutes != std::trunc(minutes) || std::fabs(minutes) > 1440)
            fail(node->source(), fmt::format("{} minutes must be a whole number from -1440 to 1440", what));
        if (!(factor > 0)) fail(node->source(), fmt::format("{} factor must be above 0", what));
        return {static_cast<int>(minutes), static_cast<float>(factor), static_cast<float>(add)};
    }

    // Fills amplitude and phase lag by constituent index; entries the table does not name are left
    // as they were. The station's position must already be set.
    void constituents_of(const toml::node& node, bool greenwich, Station& st) const {
        const toml::table* table = node.as_table();
        if (!table) fail(node.source(), fmt::format("constituents must be a table, not {}", shown(node)));
        // Holds, for each index, the spelling that claimed it. The parser refuses a repeated key,
        // but two different spellings can lead to the same constituent, so duplicates are looked
        // for by index.
        std::array<std::optional<std::string>, EBBON_CONSTITUENTS> seen;
        const double longitude = st.longitude();
        for (auto&& [key, value] : *table) {
            const std::string name = escaped_excerpt(key.str());
            const auto index = find_constituent(key.str());
            if (!index)
                fail(key.source(), fmt::format("unknown constituent '{}'; known symbols: {}", name, symbol_list()));
            if (seen[*index])
                fail(key.source(), fmt::format("constituent '{}' is given twice (also as '{}')", name, *seen[*index]));
            seen[*index] = name;

            const toml::array* pair = value.as_array();
            if (!pair || pair->size() != 2)
                fail(value.source(),
                     fmt::format("{} must be [amplitude, phase in degrees], not {}", name, shown(value)));
            const double amplitude = number((*pair)[0], name + " amplitude", height_bound);
            const double phase = number((*pair)[1], name + " phase");
            if (amplitude < 0)
                fail(value.source(), fmt::format("{} amplitude {} is negative", name, shown((*pair)[0])));
            st.amplitude[*index] = static_cast<float>(amplitude);
            // Greenwich lags are brought into [0, 360) by local_phase: 100 degrees with species 2
            // at longitude 144.5 gives 389, stored as 29. Local lags are stored as given, without
            // wrapping.
            st.phase_lag[*index] = greenwich ? local_phase(phase, constituents()[*index].species, longitude)
                                             : static_cast<float>(phase);
        }
    }

    const toml::table& root_;
    const std::string& source_;
    const ReferenceResolver& resolve_;
};

}  // namespace

namespace {

// Debian's TOML parser (toml++ 3.3) reaches undefined behaviour on some
// characters outside ASCII where it tests them for white space: in a bare
// key or value (unitμ2 = ...), after a backslash, and elsewhere.  So it is
// given ASCII alone: in a quoted string each such character becomes a
// \uXXXX escape (a literal string becomes the equal basic string), in a
// comment a '?', and anywhere else it is an error; a NUL byte is an error
// too.  A valid file reads the same; lines keep their numbers.
std::string ascii_for_parser(std::string_view text, const std::string& source) {
    // The scan is a small state machine, and this is where the current character lies. The
    // multi-line strings need states of their own because a single quote or a line end does not
    // close them.
    enum class In { code, comment, basic, literal, multi_basic, multi_literal } in = In::code;
    int line = 1;
    std::string out;
    out.reserve(text.size());
    // Builds the error for the caller to throw; line is captured by reference, so the message has
    // the line reached so far.
    auto fail = [&](const char* what) { return StationError(fmt::format("{}:{}: {}", source, line, what)); };
    // The code point of the UTF-8 sequence at i, which it steps past.
    auto code_point = [&](std::size_t& i) -> char32_t {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes that must follow the lead byte. Stray continuation
        // bytes, 0xC0, 0xC1 and anything from 0xF5 up give -1, as none of them can begin a
        // character.
        const int extra = lead >= 0xF5 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
        // The second test catches a sequence cut off by the end of the text, before the loop reads
        // past it.
        if (extra < 0 || i + std::size_t(extra) >= text.size()) throw fail("a byte that is not UTF-8");
        // The mask keeps the lead's payload bits: five, four or three for one, two or three
        // further bytes. For μ (CE BC) that leaves 0x0E, and the loop makes it 0x3BC.
        char32_t cp = lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80) throw fail("a byte that is not UTF-8");
            cp = (cp << 6) | (next & 0x3F);
        }
        // Surrogates and values above 0x10FFFF are not characters, and TOML allows no escape for
        // them.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw fail("a byte that is not UTF-8");
        // Leaves i on the last byte of the sequence; the main loop's own step then moves to the
        // next character.
        i += std::size_t(extra);
        return cp;
    };
    auto escape = [&](char32_t cp) {
        out += cp <= 0xFFFF ? fmt::format("\\u{:04X}", unsigned(cp)) : fmt::format("\\U{:08X}", unsigned(cp));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool high = static_cast<unsigned char>(c) >= 0x80;
        const std::string_view rest = text.substr(i);
        if (c == '\0') throw fail("a NUL byte (write \\u0000 inside a string)");
        // Counted before the switch, so an error on this character already has the new line. A
        // newline taken together with a backslash does not pass here and is counted below.
        if (c == '\n') ++line;
        switch (in) {
            case In::code:
                if (high) throw fail("a character outside ASCII outside quotes (quote the key: \"σ1\" = ...)");
                // Triple quotes are tested before single ones, which they also begin with. Two
                // characters are skipped here and the loop skips the third. Both literal forms are
                // opened with double quotes, since their content is rewritten as a basic string.
                if (rest.starts_with("\"\"\"")) {
                    in = In::multi_basic, out += "\"\"\"", i += 2;
                } else if (rest.starts_with("'''")) {
                    in = In::multi_literal, out += "\"\"\"", i += 2;
                } else if (c == '\'') {
                    in = In::literal, out += '"';
                } else {
                    if (c == '#') in = In::comment;
                    if (c == '"') in = In::basic;
                    out += c;
                }
                break;
            case In::comment:
                if (c == '\n') in = In::code;
                // This goes byte by byte without decoding, so a two-byte character becomes two
                // question marks. Nothing is lost to the station, as comments carry no values.
                out += high ? '?' : c;
                break;
            case In::basic:
            case In::multi_basic:
                if (high) {
                    escape(code_point(i));
                } else if (c == '\\' && i + 1 < text.size()) {
                    if (static_cast<unsigned char>(text[i + 1]) >= 0x80)
                        throw fail("a backslash before a character outside ASCII");
                    // The backslash and the character after it are copied as a pair, so an escaped
                    // quote does not end the string and an escaped backslash does not escape what
                    // follows.
                    out += c;
                    out += text[++i];
                    if (text[i] == '\n') ++line;
                } else if (in == In::multi_basic && rest.starts_with("\"\"\"")) {
                    in = In::code, out += "\"\"\"", i += 2;
                } else {
                    // A line end also leaves the string: an unclosed quote is then the parser's to
                    // report, and the rest of the file is not taken for string content.
                    if (in == In::basic && (c == '"' || c == '\n')) in = In::code;
                    out += c;
                }
                break;
            case In::literal:
            case In::multi_literal:
                // The same text as a basic string: escapes for what a basic
                // string would read otherwise.
                if (in == In::literal && (c == '\'' || c == '\n')) {
                    // The closing quote changes to match the opening one; a bare line end is
                    // copied and leaves the string unclosed for the parser to refuse.
                    out += c == '\'' ? '"' : '\n';
                    in = In::code;
                } else if (in == In::multi_literal && rest.starts_with("'''")) {
                    out += "\"\"\"", i += 2, in = In::code;
                } else if (high) {
                    escape(code_point(i));
                } else if (c == '\\' || c == '"') {
                    // A backslash is plain text in a literal string but starts an escape in a
                    // basic one, and a double quote would end it. So 'a\"b' is passed on as
                    // \"a\\\"b\".
                    out += '\\', out += c;
                } else {
                    out += c;
                }
                break;
        }
    }
    return out;
}

}  // namespace

// Source only labels the messages and is not opened. Every failure in the text, whether found by
// the character pass, the parser or the Reader, comes out as a StationError that begins with it.
Station parse_station(std::string_view text, const std::string& source, const ReferenceResolver& resolve) {
    const std::string ascii = ascii_for_parser(text, source);
    toml::table root;
    try {
        // The parser sees the rewritten text, yet its line numbers fit the user's file because the
        // rewriting neither adds nor drops a newline.
        root = toml::parse(ascii, source);
    } catch (const toml::parse_error& e) {
        throw StationError(
            fmt::format("{}:{}: {}", source, e.source().begin.line, escaped_excerpt(e.description(), 200)));
    }
    return Reader(root, source, resolve).read();
}

// Returns the bytes unchanged; their encoding is checked later by parse_station. Any failure
// throws a StationError with the escaped path and the reason.
std::string read_station_file(const std::string& path) {
    const std::string shown = escaped_excerpt(path, 200);
    auto cannot = [&](const std::string& why) { return StationError(fmt::format("{}: cannot read: {}", shown, why)); };
    // Only a regular file, checked before opening: a FIFO would block the
    // open, a device never end.
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(path.c_str(), &info) != 0) throw cannot(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw cannot(std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) throw cannot("not a regular file");
    if (info.st_size > station_file_limit)
        throw cannot(fmt::format("larger than {} bytes, the limit of a station file", station_file_limit));
    // The path may name something else by now than it did at the stat; with O_NONBLOCK even a FIFO
    // would not hold up this open. O_CLOEXEC keeps the descriptor out of programs started
    // meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw cannot(std::strerror(errno));
    std::string text;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; this is not a failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            throw cannot(std::strerror(error));
        }
        if (n == 0) break;
        text.append(buffer, std::size_t(n));
        // Checked again while reading, since the file can grow after its size was taken. The text
        // thus never exceeds the limit by more than one buffer.
        if (text.size() > std::size_t(station_file_limit)) {
            ::close(fd);
            throw cannot(fmt::format("larger than {} bytes, the limit of a station file", station_file_limit));
        }
    }
    ::close(fd);
    return text;
}

// The path doubles as the source label, so messages about the content begin with it.
Station load_station(const std::string& path, const ReferenceResolver& resolve) {
    return parse_station(read_station_file(path), path, resolve);
}

const char* builtin_station_name() { return "built-in station (examples/apra-harbor.toml)"; }

const Station& builtin_station() {
    // Parsed on the first call, then shared; initialisation of a local static is thread-safe, and
    // if it throws the next call tries again. No resolver is passed, so the compiled-in text must
    // describe a station with its own constituents.
    static const Station station = parse_station(builtin_station_text, builtin_station_name());
    return station;
}

}  // namespace ebbon_host
