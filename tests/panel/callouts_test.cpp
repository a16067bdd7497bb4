// The sounds by name: the names table against the module's resource list,
// the timeline a flight prints and writes, and the data of its plot.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include <unistd.h>

#include "host/flight/plot.h"
#include "host/flight/sound_names.h"
#include "host/flight/timeline.h"

namespace {

namespace fs = std::filesystem;
using namespace panelhost;

// The WAVE lines of the module's resource list: id and the quoted name.
std::map<int, std::string> listed_wave_names() {
    std::ifstream in(fs::path(VANDOR_SOURCE_DIR) / "resources" / "vandor_gauges.resources");
    std::map<int, std::string> out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("WAVE ", 0) != 0) continue;
        std::istringstream words(line.substr(5));
        int id = 0;
        std::string file;
        words >> id >> file;
        // The name runs from the first quote of the line to the last. With no quote, or just one,
        // open and close are equal and the name stays empty.
        const std::size_t open = line.find('"'), close = line.rfind('"');
        out[id] = open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : "";
    }
    return out;
}

TEST(SoundNames, EveryRecordingOfTheListHasItsNameAndNoOtherIsNamed) {
    const std::map<int, std::string> listed = listed_wave_names();
    // The count is checked first so that a list that could not be read cannot match by being
    // empty.
    ASSERT_EQ(listed.size(), 13u);
    std::map<int, std::string> table;
    // As maps both sides compare by id, whatever the table's order, and an entry missing on either
    // side counts as a difference.
    for (const SoundName& s : sound_names()) table[s.sound] = std::string(s.name);
    EXPECT_EQ(table, listed);
}

// The numbers 61 and 0 have no entry in the table and fall back to the word sound and the number.
TEST(SoundNames, TheHeightsAsHeardTheDecisionHeightAndTheRest) {
    const std::pair<int, const char*> cases[] = {
        {60, "2500 ft"}, {70, "1000 ft"}, {80, "500 ft"}, {110, "200 ft"}, {170, "10 ft"},
        {180, "minimums"}, {61, "sound 61"}, {0, "sound 0"},
    };
    for (const auto& [sound, name] : cases) EXPECT_EQ(sound_name(sound), name) << sound;
}

// 560 ft down to 240 ft in 19.2 s, slowing a little, and a click at 2 s.
const char kDescent[] = "t,radio_height_ft,vertical_speed_fpm,avionics_supply\n0,560,-1000,28\n"
                        "2,click,Radio_Alt_Switch,15,18\n19.2,240,-900,28\n";

TEST(Timeline, ByNameAndTimeWithTheRadioHeightThen) {
    const Flight flight = parse_flight(std::string_view(kDescent));
    const double start = 100;  // the sound clock at the flight's time 0
    const double inf = std::numeric_limits<double>::infinity();
    // Voice 90 comes before voice 80 here though it starts later, so the result must be ordered by
    // start. The endless voice 61 is cut at the flight's end, heard for 19.2 - 18.5 = 0.7 s, and
    // voice 70, starting at 19.5 s, is left out.
    const standin::PlayedVoice voices[] = {
        {.sound = 90, .start = start + 9.0, .end = start + 9.9, .volume = -500, .looping = false},
        {.sound = 80, .start = start + 3.5, .end = start + 4.428, .volume = -500, .looping = false},
        {.sound = 61, .start = start + 18.5, .end = inf, .volume = 0, .looping = true},   // to the flight's end
        {.sound = 70, .start = start + 19.5, .end = start + 20, .volume = 0, .looping = false},  // after it
    };
    const std::vector<HeardSound> heard = heard_sounds(voices, start, start + 19.2, flight);
    EXPECT_EQ(timeline_text(heard), "500 ft at 3.5 s\n400 ft at 9.0 s\nsound 61 at 18.5 s\n");
    // The height falls 320 ft in 19.2 s, so 3.5 s in it is 560 - 58.3 = 501.7 ft, rounded to a
    // tenth.
    EXPECT_EQ(timeline_csv(heard),
              "time_s,callout,sound,heard_s,radio_height_ft\n"
              "3.500,500 ft,80,0.928,501.7\n"
              "9.000,400 ft,90,0.900,410.0\n"
              "18.500,sound 61,61,0.700,251.7\n");
    EXPECT_EQ(timeline_text({}), "nothing was heard\n");
    EXPECT_EQ(timeline_csv({}), "time_s,callout,sound,heard_s,radio_height_ft\n");
    // A flight without a radio height leaves its cell empty.
    const Flight level = parse_flight(std::string_view("t,airspeed\n0,100\n10,100\n"));
    EXPECT_EQ(timeline_csv(heard_sounds({voices, 1}, start, start + 10, level)),
              "time_s,callout,sound,heard_s,radio_height_ft\n9.000,400 ft,90,0.900,\n");
}

TEST(Plot, TheChangingColumnsSampledAtEveryUpdateInTheirUnits) {
    const Flight flight = parse_flight(std::string_view(kDescent));
    const HeardSound heard[] = {{.t = 3.5, .sound = 80, .name = "500 ft", .seconds = 0.9, .radio_height_ft = 501.7}};
    // The first event falls on the click at 2 s and has a name; the second has none and is
    // labelled by its hexadecimal number.
    const TimedKeyEvent events[] = {{.t = 2.0, .event = 0x10220, .value = 0}, {.t = 5.0, .event = 0x1FFFF, .value = 1}};
    // 346 updates at 18 a second last 19.22 s, just enough to cover the descent of 19.2 s.
    const FlightPlot plot = flight_plot(flight, heard, events, 346, 1.0 / 18, 346 / 18.0, {}, "a descent");
    // avionics_supply does not change: no strip.
    ASSERT_EQ(plot.series.size(), 2u);
    EXPECT_EQ(plot.series[0].name, "radio_height_ft");
    EXPECT_TRUE(plot.series[0].radio_height);
    EXPECT_EQ(plot.series[1].name, "vertical_speed_fpm");
    ASSERT_EQ(plot.series[0].t.size(), 346u);
    EXPECT_NEAR(plot.series[0].t[180], 10.0, 1e-12);
    EXPECT_NEAR(plot.series[0].value[0], 560, 1e-9);
    EXPECT_NEAR(plot.series[0].value[180], 560 - 320 * 10 / 19.2, 1e-9);  // feet, as the column has them
    EXPECT_NEAR(plot.series[1].value[180], -1000 + 100 * 10 / 19.2, 1e-9);
    // The click and the key event of its update are one mark; marks in time order.
    ASSERT_EQ(plot.marks.size(), 3u);
    EXPECT_EQ(plot.marks[0].kind, PlotMark::Kind::key_event);
    EXPECT_NEAR(plot.marks[0].t, 2.0, 1e-9);
    EXPECT_EQ(plot.marks[0].label, "click Radio_Alt_Switch: gear_down");
    EXPECT_EQ(plot.marks[1].kind, PlotMark::Kind::sound);
    EXPECT_EQ(plot.marks[1].label, "500 ft");
    EXPECT_EQ(plot.marks[2].label, "0x1FFFF");
}

TEST(Plot, ChosenColumnsInTheirOrderAndAnUnknownOneIsNamed) {
    const Flight flight = parse_flight(std::string_view(kDescent));
    const std::vector<std::string> chosen = {"avionics_supply", "radio_height_ft"};
    // Naming the columns overrides the choice by change: avionics_supply stays at 28 and gets a
    // strip all the same, in the place the caller gave it.
    const FlightPlot plot = flight_plot(flight, {}, {}, 10, 1.0 / 18, 1, chosen, "");
    ASSERT_EQ(plot.series.size(), 2u);
    EXPECT_EQ(plot.series[0].name, "avionics_supply");
    EXPECT_EQ(plot.series[1].name, "radio_height_ft");
    try {
        // Column names must match in full: without its _ft the name is unknown, and the message
        // lists the flight's own columns.
        const std::vector<std::string> wrong = {"radio_height"};
        flight_plot(flight, {}, {}, 10, 1.0 / 18, 1, wrong, "");
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "the flight has no column \"radio_height\" to plot (its columns: radio_height_ft, "
                               "vertical_speed_fpm, avionics_supply)");
    }
}

TEST(Plot, LabelsTooCloseAreMovedApartAndBackFromTheEnd) {
    FlightPlot plot;
    plot.seconds = 100;
    for (double t : {10.0, 50.0, 50.5, 51.0, 99.0, 99.5}) plot.marks.push_back({PlotMark::Kind::sound, t, "x"});
    // Going forward, 50.5 moves to 52 and 51 to 54, while 99.5 would move to 101. That is past the
    // end at 100, so it is drawn back to 100, and its neighbour from 99 to 98 to keep the 2 s.
    const std::vector<double> at = label_places(plot, 0.02);  // 2 s apart at least
    const std::vector<double> want = {10, 50, 52, 54, 98, 100};
    ASSERT_EQ(at.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(at[i], want[i], 1e-9) << i;
}

TEST(Plot, APictureOfItsSizeTheSameEachTime) {
    const Flight flight = parse_flight(std::string_view(kDescent));
    const HeardSound heard[] = {{.t = 3.5, .sound = 80, .name = "500 ft", .seconds = 0.9, .radio_height_ft = 501.7}};
    const FlightPlot plot = flight_plot(flight, heard, {}, 346, 1.0 / 18, 346 / 18.0, {}, "a descent # 1");
    // The process id keeps test processes running side by side out of each other's files.
    const fs::path dir = fs::path(testing::TempDir()) / ("plot_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error;
    ASSERT_TRUE(write_plot(plot, (dir / "a.png").string(), error)) << error;
    ASSERT_TRUE(write_plot(plot, (dir / "b.png").string(), error)) << error;
    cairo_surface_t* png = cairo_image_surface_create_from_png((dir / "a.png").c_str());
    // Cairo reports a failed read through the status of the surface and not by a null pointer, so
    // this comes before its size and pixels are used.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), kPlotWidth);
    // Two strips, since avionics_supply stays constant and gets none.
    EXPECT_EQ(cairo_image_surface_get_height(png), plot_height(2));
    // Its corner is the white background; the strips hold ink.
    const unsigned char* data = cairo_image_surface_get_data(png);
    // The mask drops the top byte of the 32-bit pixel, which holds alpha or nothing depending on
    // the format, and leaves the three colour bytes.
    EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(data) & 0xFFFFFF, 0xFFFFFFu);
    // The pixel data belongs to the surface, so it is read before this call.
    cairo_surface_destroy(png);
    std::ifstream a(dir / "a.png", std::ios::binary), b(dir / "b.png", std::ios::binary);
    const std::string bytes_a((std::istreambuf_iterator<char>(a)), {}), bytes_b((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(bytes_a, bytes_b);
    // The writer creates no missing directories; it returns false and puts the reason in error.
    EXPECT_FALSE(write_plot(plot, (dir / "no" / "such" / "c.png").string(), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    fs::remove_all(dir);
}

} // namespace
