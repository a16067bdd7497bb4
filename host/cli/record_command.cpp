// panelhost record --flightgear [ADDR:]PORT -o FLIGHT.csv [--seconds N] [--wait S]
//
// A flight in FlightGear as our flight CSV (host/flight/flightgear.h,
// record_flightgear), to fly the panel through it with `panelhost fly`.
// Ctrl-C ends the recording and keeps what came.
#include "host/cli/record_command.h"

#include <signal.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "host/cli/commands.h"
#include "host/flight/flightgear.h"

namespace panelhost {
namespace {

// Set by the signal handler and handed to record_flightgear; atomic because the signal can come at
// any moment of the recording.
std::atomic<bool> record_stop{false};
// Does nothing but set the flag, so the recording ends by an ordinary return and the file is still
// closed and checked.
extern "C" void on_record_signal(int) { record_stop = true; }

// The whole text must be a number: "12.5" passes, "12s" stops at the s, and an empty text moves
// `end` nowhere. strtod also reads "inf" and "nan", which isfinite turns away. `out` is written
// even when the result is false.
bool seconds_value(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == 0 && std::isfinite(out) && out >= 0 && out <= 14400;
}

} // namespace

int record_main(int argc, char** argv) {
    const std::string usage = subcommand_usage("record");
    RecordOptions o;
    std::string out, address;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "panelhost record: " << arg << " needs a value\n" << usage;
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--flightgear") address = value();
        else if (arg == "-o") out = value();
        else if (arg == "--seconds" || arg == "--wait") {
            double s = 0;
            if (!seconds_value(value(), s)) {
                std::cerr << "panelhost record: " << arg << " takes seconds from 0 to 14400\n" << usage;
                return 2;
            }
            (arg == "--seconds" ? o.seconds : o.wait_seconds) = s;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << subcommand_help("record");
            return 0;
        } else {
            std::cerr << "panelhost record: unknown argument " << arg << "\n" << usage;
            return 2;
        }
    }
    if (address.empty() || out.empty()) {
        std::cerr << "panelhost record: give --flightgear [ADDR:]PORT and -o FLIGHT.csv\n" << usage;
        return 2;
    }
    std::string error;
    // Comes before the file is opened, since opening empties it: a mistyped address leaves an
    // earlier recording intact.
    if (!parse_flightgear_address(address, o.address, error)) {
        std::cerr << "panelhost record: --flightgear " << error << "\n";
        return 2;
    }
    std::ofstream file;
    // Messages go to standard error throughout, so with -o - the CSV has standard output to
    // itself.
    std::ostream* csv = &std::cout;
    if (out != "-") {
        file.open(out, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "panelhost record: cannot write " << out << "\n";
            return 2;
        }
        csv = &file;
    }
    // Zeroed, so SA_RESTART is not set and a blocking system call can return early when the signal
    // arrives.
    struct sigaction sa{};
    sa.sa_handler = on_record_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::cerr << "panelhost record: listening for FlightGear on UDP " << o.address.host << ":" << o.address.port
              << (o.seconds > 0 ? "" : " (Ctrl-C ends the recording)") << "\n";
    const int status = record_flightgear(o, *csv, std::cerr, record_stop);
    if (file.is_open()) {
        // Closing writes out what is still buffered, so a full disk may show only here. A failed
        // write replaces the recorder's own status with 2.
        file.close();
        if (!file) {
            std::cerr << "panelhost record: cannot write " << out << "\n";
            return 2;
        }
    }
    return status;
}

} // namespace panelhost
