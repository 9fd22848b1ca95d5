// Outside files read whole, as the station sources are.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ebbon_host {

// A file that could not be read; the message names the path and the cause.
struct ReadFileFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The bytes of the regular file at `path`, of at most `limit` bytes.  Only a
// regular file is opened (so that a FIFO cannot block).  `what` names the
// kind of file in the messages: "PATH: cannot read the WHAT: <errno text>",
// "PATH: not a WHAT (not a regular file)", "PATH: not a WHAT (larger than
// LIMIT bytes)".  Throws ReadFileFailure.
std::string read_regular_file(const std::string& path, std::size_t limit, std::string_view what);

}  // namespace ebbon_host
