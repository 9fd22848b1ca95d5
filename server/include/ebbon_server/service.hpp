// What the server answers, apart from HTTP: each endpoint a function from
// the decoded query to a reply, over the host library's catalogue,
// forecasts and writers.  The harmonics files are read once, when the
// service is made; it is then shared by every worker thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ebbon_host/catalogue.hpp"
#include "ebbon_host/lookup.hpp"
#include "ebbon_host/station.hpp"
#include "ebbon_host/zone.hpp"
#include "ebbon_server/query.hpp"

namespace ebbon_server {

struct Reply {
    int status = 200;
    std::string content_type;  // with its charset where text
    std::string body;
};

// The reply of an error: {"error":{"message":"...","status":N}}, the shape
// of the NOAA API's errors with the status beside the message.
Reply error_reply(int status, const std::string& message);

struct ServiceOptions {
    std::string harmonics;  // --harmonics; empty: the default files
    std::string database;   // --stations-db; empty: the installed one, if any
};

class Service {
public:
    explicit Service(const ServiceOptions& options);

    Reply stations(const Params& params);
    Reply station(const std::string& key);
    Reply predictions(const Params& params);
    Reply plot(const Params& params);
    // GET /api/prod/datagetter (noaa.cpp).
    Reply datagetter(const Params& params);

    std::size_t station_count() const { return listings_.size(); }

private:
    // A station of the catalogue by its key, in the units, method and
    // datum asked (empty: its own), converted once and kept.
    std::shared_ptr<const ebbon_host::Station> find(const std::string& key, const std::string& units,
                                                    const std::string& method, const std::string& datum);
    ebbon_host::Zone zone(const std::string& name);
    ebbon_host::Zone display_zone(const std::string& asked, const ebbon_host::Station& station);
    const ebbon_host::CatalogueListing* listing(const std::string& key) const;

    ebbon_host::StationFinder finder_;
    std::vector<ebbon_host::CatalogueListing> listings_;  // the whole catalogue, the file's stations first
    std::unordered_map<std::string, std::size_t> by_key_;
    std::mutex finder_mutex_;  // the harmonics reader (libtcd) keeps state of its own
    std::mutex cache_mutex_;
    std::map<std::string, std::shared_ptr<const ebbon_host::Station>> stations_;
    std::map<std::string, ebbon_host::Zone> zones_;
};

}  // namespace ebbon_server
