// ebbon serve: the tide web page and the HTTP API (server/).
//
// The server is its own program, ebbon-serve, beside ebbon: it links the
// HTTP library and, through it, OpenSSL, zlib and brotli, which every other
// command would otherwise load at start-up.  `ebbon serve ARGS` runs
// `ebbon-serve ARGS` in its place.  Built with EBBON_SERVE_MAIN, this file
// is that program.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>

#ifdef EBBON_SERVE_MAIN
#include <exception>

#include "ebbon_server/server.hpp"

int main(int argc, char** argv) {
    ebbon_server::ServerOptions o;
    CLI::App app{"Serve the tide web page and the HTTP API (see docs/serve.md).", "ebbon serve"};
    app.add_option("--bind", o.bind, "address to listen on; default: 127.0.0.1 (this machine only)");
    app.add_option("--port", o.port, "TCP port; 0: any free one; default: 8080")->check(CLI::Range(0, 65535));
    app.add_option("--harmonics", o.harmonics,
                   "harmonics file (TCD); default: $EBBON_HARMONICS, else /usr/share/xtide/harmonics-*.tcd");
    app.add_option("--stations-db", o.database,
                   "the tide database; default: $EBBON_STATIONS_DB, else the installed one");
    app.add_option("--threads", o.threads, "worker threads, one a connection kept open; default: 256")
        ->check(CLI::Range(1, 1024));
    app.add_option("--computing", o.computing,
                   "requests computed at once, the others waiting their turn; default: the processors available")
        ->check(CLI::Range(1, 1024));
    app.add_option("--cache-mb", o.cache_mb,
                   "MiB of replies kept for repeated requests that give their date; 0: none; default: 32")
        ->check(CLI::Range(0, 65536));
    app.add_option("--max-connections", o.max_connections,
                   "connections at once, waiting ones included; beyond them requests are answered 429; "
                   "default: 1024")
        ->check(CLI::Range(1, 100000));
    app.add_option("--cors", o.cors,
                   "an origin (https://example.org, or *) whose pages may read the API; default: none");
    try {
        app.parse(argc, argv);
        return ebbon_server::run_server(o);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ebbon: %s\n", e.what());
        return 1;
    }
}

#else
#include "commands.hpp"

namespace ebbon_cli {

void setup_serve(CLI::App& app) {
    CLI::App* serve = app.add_subcommand("serve", "Serve the tide web page and the HTTP API (ebbon serve --help).");
    // Every argument, --help included, goes to ebbon-serve.
    serve->prefix_command();
    serve->set_help_flag();
    serve->callback([serve] {
        char self[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) throw std::runtime_error("cannot find the program's own folder");
        std::string path(self, std::size_t(n));
        path = path.substr(0, path.rfind('/') + 1) + "ebbon-serve";
        std::vector<std::string> args = serve->remaining();
        std::vector<char*> argv{path.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        throw std::runtime_error(path + ": " + std::strerror(errno) + " (built where libcpp-httplib-dev is installed)");
    });
}

}  // namespace ebbon_cli
#endif
