// The web page's files, embedded at build time (cmake/embed_assets.cmake
// writes assets.cpp from server/web/).
#pragma once

#include <string_view>

namespace ebbon_server {

struct Asset {
    std::string_view path;  // "/", "/app.js", ...
    std::string_view content_type;
    std::string_view body;
};

// Every asset, and the one of a path (nullptr when none).
extern const Asset assets[];
extern const std::size_t asset_count;
const Asset* find_asset(std::string_view path);

}  // namespace ebbon_server
