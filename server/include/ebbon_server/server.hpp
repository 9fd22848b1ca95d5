// `ebbon serve`: the tide web page and the HTTP API, over cpp-httplib.
#pragma once

#include <string>

namespace ebbon_server {

struct ServerOptions {
    std::string bind = "127.0.0.1";  // loopback unless told otherwise
    int port = 8080;                 // 0: any free port (the one taken is logged)
    std::string harmonics, database;
    int threads = 0;             // worker threads; 0: 256
    int computing = 0;           // requests computed at once, the others waiting; 0: the processors available
    int cache_mb = 32;           // MiB of replies kept for repeated requests with a date; 0: none
    int max_connections = 1024;  // open connections at once, queued ones included; beyond: 429
    std::string cors;            // an origin allowed to read the API from a page of its own; empty: none
    int read_timeout = 5, write_timeout = 5, keep_alive_timeout = 2;  // seconds
};

// Serves until SIGINT or SIGTERM, then lets the requests in flight finish.
// Returns 0 then; throws std::runtime_error when the address cannot be bound.
int run_server(const ServerOptions& options);

}  // namespace ebbon_server
