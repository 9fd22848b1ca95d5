#include "ebbon_host/current_plot.hpp"

#include <stdexcept>

namespace ebbon_host {

std::string plot_current_svg(const Station&, const std::vector<CurrentDay>&) {
    throw std::runtime_error("plots of currents are not drawn yet");
}

}  // namespace ebbon_host
