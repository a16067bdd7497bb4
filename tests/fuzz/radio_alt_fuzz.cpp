// "Radio_Alt" with any parameter text, through the module's own gauge
// callback: callouts are on exactly when the key s counts and the number
// after it reads 1. Seen from outside: only a callout set-up looks for the
// host's main window. The set-up is cut short at DirectSoundCreate (made to
// fail), so that no input leaves a sound object behind.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/standin_control.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Which platform call of an install with callouts on is DirectSoundCreate.
long direct_sound_create_call(panelhost::Host& host, gauge::GaugeHeader* header) {
    const std::string on = "s1";
    standin::take_calls();
    host.hide(host.show(header, &on).id);
    const std::vector<std::string> calls = standin::take_calls();
    const auto it = std::find(calls.begin(), calls.end(), "DirectSoundCreate");
    if (it == calls.end()) {
        std::fprintf(stderr, "fuzz: an install with s1 made no DirectSoundCreate call\n");
        std::abort();
    }
    return static_cast<long>(it - calls.begin()) + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& vandor = fuzzsupport::LoadedVandor::get();
    panelhost::Host& host = *vandor.host;
    gauge::GaugeHeader* header = host.find_gauge("Radio_Alt");
    static const long fail_at = [&] {
        standin::log_calls(true);
        standin::set_host_executable("C:\\FS2000\\fs2000.exe");
        standin::set_host_window("FS98MAIN");
        return direct_sound_create_call(host, header);
    }();

    const std::string parameters = fuzzsupport::c_text(data, size);
    bool want = false;
    if (!parameters.empty()) {
        if (const auto s = fuzzsupport::documented_find(parameters, 's')) {
            const fuzzsupport::DecimalValue v = fuzzsupport::documented_decimal(std::string_view(parameters).substr(*s + 1));
            want = !v.negative && !v.above_255 && v.small == 1;
        }
    }
    // As the host installs and kills it: the text in the header, service
    // codes 2 (the module's handle) and 12.
    standin::take_calls();
    standin::fail_call(fail_at);
    const char* module_word = header->parameters;
    header->parameters = const_cast<char*>(parameters.c_str());
    header->callback(header, gauge::kServiceInstall, vandor.module.handle());
    header->callback(header, gauge::kServiceKill, 0);
    header->parameters = module_word;
    standin::fail_call(0);
    const std::vector<std::string> calls = standin::take_calls();
    standin::take_sound_ops();  // the injected failure, logged
    const bool on = std::find(calls.begin(), calls.end(), "FindWindowA") != calls.end();
    if (on != want) {
        std::fprintf(stderr, "Radio_Alt \"%s\": callouts %s; the rules say %s\n", parameters.c_str(),
                     on ? "on" : "off", want ? "on" : "off");
        std::abort();
    }
    return 0;
}
