// Predicted days at one station: the module's heights and sun times, and
// the high and low waters found in them.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "civil_date.hpp"
#include "ebbon.h"
#include "extremes.hpp"
#include "station.hpp"

namespace ebbon_cli {

// A sun event that does not occur on the local day.
inline constexpr float no_sun_event = -1440.0f;

struct TideEvent {
    int minute;  // after local midnight, 0..1439
    TideKind kind;
    float height;
};

struct Day {
    CivilDate date;
    std::array<float, EBBON_MINUTES> heights;  // the module's output, untouched
    float sunrise;  // minutes after local midnight, or no_sun_event
    float sunset;
    std::vector<TideEvent> extremes;  // in time order
    // The heights were interpolated between the high and low waters (an
    // offset station whose high and low corrections differ), not taken
    // from the module's minutes.
    bool interpolated = false;
};

// One call of the module for one station and local day.
void predict(const Station& station, CivilDate date, std::array<float, EBBON_MINUTES>& heights,
             float& sunrise, float& sunset);

// Predicts days at one station.  The high and low waters of a day are found
// with the day before and the day after in view; consecutive days share the
// module calls.  The station is copied, so a forecast may outlive the
// station it was made from.
//
// An offset station's high and low waters are its reference station's,
// each moved by its own time and height correction.  With one correction
// for both, every minute is the reference's minute that much earlier,
// times the factor, plus the height to add.  Otherwise the minutes between
// two corrected high and low waters follow half a cosine from one to the
// other, and the day is marked interpolated.  The sun times are the
// module's at the offset station's own position.
class Forecast {
public:
    explicit Forecast(Station station);
    Day day(CivilDate date);

private:
    const std::array<float, EBBON_MINUTES>& heights(long day_count);
    Day offset_day(CivilDate date);

    Station station_;
    std::unique_ptr<Forecast> reference_;
    struct Raw {
        std::array<float, EBBON_MINUTES> heights;
        float sunrise, sunset;
    };
    std::map<long, Raw> cache_;  // by days since 1970, the latest few
};

}  // namespace ebbon_cli
