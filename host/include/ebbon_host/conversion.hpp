// A harmonics file's station in the module's form: its constituents
// matched to the module's 60, its epochs turned into local phase lags.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ebbon_host/harmonics.hpp"
#include "ebbon_host/station.hpp"

namespace ebbon_host {

// A name in a harmonics file's constituent table and the module's index of
// the same constituent: the same speed and the same equilibrium argument.
struct FileConstituentName {
    std::string_view file_name;
    int index;
};

// The fixed table, one row for each of the module's 60 constituents.
std::span<const FileConstituentName> file_constituent_names();

// Stand-ins: a file constituent that takes one of the module's places only
// when the station lacks the constituent of that name (2MK3 for MO3).
std::span<const FileConstituentName> file_constituent_stand_ins();

// A constituent whose file definition differs from the module's by a fixed
// factor and phase: the module's term equals the file's when the
// amplitude is multiplied by `factor` and `shift` degrees are added to the
// Greenwich epoch.
struct ModelCorrection {
    std::string_view file_name;
    double factor;
    double shift;  // degrees
};
std::span<const ModelCorrection> file_constituent_corrections();

// How a file's constituents are matched to the module's.
enum class Matching {
    checked,      // the tables above, with the corrections
    uncorrected,  // the tables above without the corrections
    by_name,      // the station-file symbols alone, as a user typing NOAA's names would
};

// How the heights of a harmonics file's reference station are formed.
enum class HeightsMethod {
    file,    // the file's own method through the module (file_method.hpp), where its tables reach
    module,  // the module's own node factors and arguments, from the constituents matched above
};

// The module's index for a file constituent, by the tables (any letter case).
std::optional<int> module_index_of(std::string_view file_name, Matching matching = Matching::checked);

// The station in the module's form, heights in `units` (empty: the
// station's own).  Offset stations carry their converted reference.
// A current station (reference or offset) is in knots whatever `units`
// says, by the file's method (current_station).  With HeightsMethod::file the
// reference station (an offset station's reference) also carries its
// file tides; its amplitudes and phase lags are those of the module's
// method all the same.
Station convert_station(const HarmonicsIndex& index, const HarmonicsStation& station, const std::string& units = "",
                        Matching matching = Matching::checked, HeightsMethod method = HeightsMethod::file);

// A reference record whose constituents index the tables of `file`, in
// the module's form as convert_station forms it (the record need not be
// one of the file's).
Station convert_reference_record(const HarmonicsFileInfo& file, const HarmonicsStation& station,
                                 Matching matching = Matching::checked, HeightsMethod method = HeightsMethod::file);

// The Greenwich epoch of a constituent of `speed` degrees per hour whose
// epoch is referred to a meridian `meridian_minutes` east of Greenwich
// (zone time UTC + that offset): G = g - speed × offset in hours.
double greenwich_epoch(double epoch, double speed, int meridian_minutes);

}  // namespace ebbon_host
