#include "ebbon_host/conversion.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ebbon_host/constituents.hpp"
#include "ebbon_host/currents.hpp"
#include "ebbon_host/file_method.hpp"
#include "ebbon_host/text.hpp"

namespace ebbon_host {
namespace {

// Each row was checked against the harmonics file's own tables (the test
// InstalledFile.EveryConstituentOfTheTableIsTheModulesBySpeedAndArgument):
// its speed equals the module's to 1e-5 degrees per hour, and its node
// factor and equilibrium argument, advanced from the start of the year,
// follow the module's f and V0 + u within the spread of the two nodal
// models.  Names alone mislead: the file's OQ2 has another speed (its
// OQ2-HORN is the module's), and its KJ2 has the module's speed but an
// argument 180 degrees away (its KJ2-IHO is the module's).
//
// M1 is the one row that is not the same constituent.  NOAA's M1 runs
// faster than the module's by the perigee's rate, 0.00464181 degrees per
// hour, which the module's M1 carries in its nodal u instead.  The two
// definitions differ by a nearly fixed factor and phase (below); the
// file's M1C has the module's speed but a node factor a third of the
// module's.
constexpr FileConstituentName names[] = {
    {"SA", 0},    {"SSA", 1},   {"MM", 2},    {"MSF", 3},   {"MF", 4},    {"2Q1", 5},   {"SIG1", 6},  {"Q1", 7},
    {"RHO1", 8},  {"O1", 9},    {"MP1", 10},  {"M1", 11},   {"CHI1", 12}, {"PI1", 13},  {"P1", 14},   {"S1", 15},
    {"K1", 16},   {"PSI1", 17}, {"PHI1", 18}, {"THE1", 19}, {"J1", 20},   {"SO1", 21},  {"OO1", 22},  {"OQ2-HORN", 23},
    {"MNS2", 24}, {"2N2", 25},  {"MU2", 26},  {"N2", 27},   {"NU2", 28},  {"OP2", 29},  {"M2", 30},   {"MKS2", 31},
    {"LDA2", 32}, {"L2", 33},   {"T2", 34},   {"S2", 35},   {"R2", 36},   {"K2", 37},   {"MSN2", 38}, {"KJ2-IHO", 39},
    {"2SM2", 40}, {"MO3", 41},  {"M3", 42},   {"SO3", 43},  {"MK3", 44},  {"SK3", 45},  {"MN4", 46},  {"M4", 47},
    {"SN4", 48},  {"MS4", 49},  {"MK4", 50},  {"S4", 51},   {"SK4", 52},  {"2MN6", 53}, {"M6", 54},   {"MSN6", 55},
    {"2MS6", 56}, {"2MK6", 57}, {"2SM6", 58}, {"MSK6", 59},
};

// 2MK3 has MO3's speed and, within 5 degrees, its argument; only the node
// factor differs (M2² K1 against M2 O1, up to 15 % apart).  NOAA gives
// 2MK3 and never MO3; measured as for M1, putting it in MO3's place lowers
// the median error from 0.34 % to 0.30 % of the day's range, and the worst
// station's from 3.8 % to 2.1 %.
constexpr FileConstituentName stand_ins[] = {
    {"2MK3", 41},
};

// The module's M1 against NOAA's, f·e^(i(V0 + u)) of the module over the
// file's, at 00:00 UTC on 2 July (where the file's yearly node factors
// hold best) of each year 1970-2070: 1.0448 (1.023 to 1.082) at -20.40
// degrees (-22.9 to -17.7).  NOAA's amplitude is divided by the factor
// and the phase taken off its epoch, so that the module's M1 term is
// NOAA's.  Measured against the other predictor's minute heights at the
// 1,080 reference stations (host/tools/harmonics_agreement.cpp), the
// median error is 0.30 % of the day's range with this correction, 0.53 %
// without it and 0.93 % with NOAA's M1 left out.  The test
// InstalledFile.TheM1CorrectionIsTheMeasuredDifferenceOfTheTwoModels
// measures the constants again.
constexpr ModelCorrection corrections[] = {
    {"M1", 1 / 1.0448, -20.40},
};

std::optional<int> lookup(std::span<const FileConstituentName> table, std::string_view name) {
    for (const FileConstituentName& row : table)
        if (equal_ignoring_case(row.file_name, name)) return row.index;
    return std::nullopt;
}

std::string offset_text(int minutes) {
    return fmt::format("{}{:02}:{:02}", minutes < 0 ? '-' : '+', std::abs(minutes) / 60, std::abs(minutes) % 60);
}

Station common_fields(const HarmonicsFileInfo& file, const HarmonicsStation& hs) {
    Station st;
    st.name = hs.name;
    st.id = hs.id;
    st.units = short_unit(hs.units);
    st.datum = hs.datum;
    st.zone = hs.zone;
    split_degrees(hs.latitude, st.lat_deg, st.lat_min);
    split_degrees(hs.longitude, st.lon_deg, st.lon_min);
    st.notes.push_back(fmt::format("Station {}, {} station: {}", hs.id, kind_name(hs.kind), hs.name));
    st.notes.push_back(fmt::format("From {}, record {}.", file.path, hs.record));
    return st;
}

Station convert_reference(const HarmonicsFileInfo& file, const HarmonicsStation& hs, Matching matching,
                          HeightsMethod method) {
    Station st = common_fields(file, hs);
    st.mean_level = hs.datum_offset;
    st.notes.push_back(fmt::format("Heights above {}; the mean level lies {} {} above it.",
                                   hs.datum.empty() ? "the station's datum" : hs.datum, hs.datum_offset, st.units));
    st.notes.push_back(fmt::format("Epochs referred to the meridian UTC{}, turned into local phase lags.",
                                   offset_text(hs.meridian_minutes)));

    std::array<bool, EBBON_CONSTITUENTS> filled{};
    std::vector<const FileConstituent*> left;
    auto place = [&](const FileConstituent& c, int i) {
        double g = greenwich_epoch(c.epoch, file.speeds[c.index], hs.meridian_minutes);
        st.amplitude[i] = c.amplitude;
        if (matching == Matching::checked)
            for (const ModelCorrection& k : corrections)
                if (equal_ignoring_case(k.file_name, file.constituent_names[c.index])) {
                    st.amplitude[i] = static_cast<float>(double(c.amplitude) * k.factor);
                    g += k.shift;
                    st.notes.push_back(
                        fmt::format("The module's {} runs {:.2f} degrees behind the file's, with "
                                    "{:.4f} times its node factor: amplitude and epoch corrected.",
                                    k.file_name, -k.shift, 1 / k.factor));
                }
        st.phase_lag[i] = local_phase(g, constituents()[i].species, st.longitude());
        filled[i] = true;
    };
    for (const FileConstituent& c : hs.constituents) {
        const auto i = module_index_of(file.constituent_names[c.index], matching);
        if (i && !filled[*i])
            place(c, *i);
        else
            left.push_back(&c);
    }
    double total = 0, dropped = 0;
    for (const FileConstituent& c : hs.constituents) total += c.amplitude;
    for (const FileConstituent* c : left) {
        const std::string& name = file.constituent_names[c->index];
        const auto i = matching != Matching::by_name ? lookup(stand_ins, name) : std::nullopt;
        if (i && !filled[*i]) {
            place(*c, *i);
            st.notes.push_back(fmt::format("The file's {} stands in for {}, which the station lacks.", name,
                                           constituents()[*i].symbol));
            continue;
        }
        st.dropped.push_back({name, c->amplitude});
        dropped += c->amplitude;
    }
    st.dropped_share = total > 0 ? dropped / total : 0;
    if (method == HeightsMethod::file && file.year_count > 0) {
        st.file_tides = std::make_shared<const FileTides>(file, hs.constituents, hs.meridian_minutes, hs.datum_offset);
        st.notes.push_back(
            fmt::format("By default predicted by the file's own method: all {} constituents with its node factors "
                        "and equilibrium arguments of the years {} to {}. The inputs below are the module's "
                        "method (--method module), which a station file always has.",
                        hs.constituents.size(), file.first_year, file.first_year + file.year_count - 1));
    }
    return st;
}

}  // namespace

Station convert_reference_record(const HarmonicsFileInfo& file, const HarmonicsStation& station, Matching matching,
                                 HeightsMethod method) {
    return convert_reference(file, station, matching, method);
}

std::span<const FileConstituentName> file_constituent_names() { return names; }
std::span<const FileConstituentName> file_constituent_stand_ins() { return stand_ins; }
std::span<const ModelCorrection> file_constituent_corrections() { return corrections; }

std::optional<int> module_index_of(std::string_view file_name, Matching matching) {
    if (matching == Matching::by_name) return find_constituent(file_name);
    return lookup(names, file_name);
}

double greenwich_epoch(double epoch, double speed, int meridian_minutes) {
    return epoch - speed * (meridian_minutes / 60.0);
}

Station convert_station(const HarmonicsIndex& index, const HarmonicsStation& hs, const std::string& units,
                        Matching matching, HeightsMethod method) {
    // A current station's speeds come from the file's method alone, in knots.
    const bool current = hs.kind == StationKind::current;
    if (current) method = HeightsMethod::file;
    const auto finished = [&](Station st, const HarmonicsStation& record) {
        return current ? current_station(std::move(st), record) : in_units(st, units);
    };
    if (hs.reference_record < 0) return finished(convert_reference(index.files()[hs.file], hs, matching, method), hs);

    const HarmonicsStation* ref = index.reference_of(hs);
    if (!ref || ref->reference_record >= 0 || (ref->kind == StationKind::current) != current)
        throw StationError(fmt::format("{} ({}): its reference station is missing from {}", hs.name, hs.id,
                                       index.files()[hs.file].path));
    Station st = common_fields(index.files()[hs.file], hs);
    st.reference = std::make_shared<const Station>(
        finished(convert_reference(index.files()[ref->file], *ref, matching, method), *ref));
    st.reference_key = ref->id;
    st.offsets = hs.offsets;
    if (st.datum.empty()) st.datum = ref->datum;
    st.notes.push_back(fmt::format("Predicted from reference station {} ({}).", ref->id, ref->name));
    return finished(std::move(st), hs);
}

}  // namespace ebbon_host
