// The commands' forms for a current station: `day` and `plot` hand a
// current station here.
#include <fmt/format.h>

#include "commands.hpp"
#include "ebbon_host/current_plot.hpp"
#include "ebbon_host/current_report.hpp"
#include "ebbon_host/currents.hpp"
#include "ebbon_host/write_file.hpp"

namespace ebbon_cli {

// Writes one day, or a run of days drawn as one picture, for a current station. Both paths build a
// CurrentForecast in the unit from --units, so a unit that is not a speed ends the command with a
// UsageError before a day is computed. Empty --units means knots.
SpeedUnit current_unit(const StationOptions& o) {
    if (o.units.empty()) return SpeedUnit::knots;
    if (const auto unit = speed_unit(o.units)) return *unit;
    throw UsageError(fmt::format("--units {}: a current station's speeds are in knots, m/s or cm/s", o.units));
}

void current_day(const StationOptions& o, const Station& st, const Zone& zone, CivilDate date, Format format,
                 int step) {
    CurrentForecast forecast(st, zone, current_unit(o));
    Buffer out;
    write_current_day(out, format, st, forecast.day(date), step);
    emit(out);
}

void current_plot(const StationOptions& o, const Station& st, const Zone& zone, CivilDate first, int days,
                  const std::string& output, bool png, PlotSize size) {
    CurrentForecast forecast(st, zone, current_unit(o));
    std::vector<CurrentDay> series;
    // `days` must be bounded by the caller: each day stays in memory until the whole picture is
    // drawn.
    for (int k = 0; k < days; ++k) series.push_back(forecast.day(add_days(first, k)));
    const std::string svg = plot_current_svg(st, series, size);
    write_file_replacing(output, png ? svg_to_png(svg) : svg);
}

}  // namespace ebbon_cli
