// The flight reader: what a CSV's cells become at any time.
#include <gtest/gtest.h>

#include "host/flight/flight.h"

namespace {

using panelhost::Flight;
using panelhost::parse_flight;

TEST(FlightCsv, DoublesMoveInAStraightLineAndIntegersStep) {
    const Flight f = parse_flight(std::string_view("t,airspeed,fuel_selector\n0,100,1\n10,120,3\n"));
    ASSERT_EQ(f.tracks.size(), 2u);
    EXPECT_DOUBLE_EQ(f.duration, 10);
    EXPECT_EQ(f.tracks[0].column.id, 61);
    EXPECT_FALSE(f.tracks[0].column.integer);
    EXPECT_DOUBLE_EQ(f.tracks[0].at(2.5), 105);
    EXPECT_TRUE(f.tracks[1].column.integer);
    EXPECT_DOUBLE_EQ(f.tracks[1].at(9.99), 1);  // stepped: the earlier value until the next
    EXPECT_DOUBLE_EQ(f.tracks[1].at(10), 3);
    EXPECT_DOUBLE_EQ(f.tracks[0].at(-1), 100);  // held before the first value and after the last
    EXPECT_DOUBLE_EQ(f.tracks[0].at(99), 120);
}

TEST(FlightCsv, AFriendlyNameTakesItsUnitAndAnIdOrPlainNameTheHosts) {
    const Flight f = parse_flight(std::string_view("t,radio_height_ft,615,vertical_speed\n0,1000,10,256\n1,0,20,512\n"));
    ASSERT_EQ(f.tracks.size(), 3u);
    EXPECT_NEAR(f.tracks[0].at(0), 1000 / 3.28084, 1e-9);
    EXPECT_DOUBLE_EQ(f.tracks[1].at(0.5), 15);   // metres, as the host has them
    EXPECT_DOUBLE_EQ(f.tracks[2].at(0.5), 384);  // 1/256 m/s
}

TEST(FlightCsv, EmptyCellsGiveNoValueThere) {
    const Flight f = parse_flight(std::string_view("t,radio_height_ft,airspeed\n0,1000,\n5,,80\n10,500,100\n"));
    EXPECT_NEAR(f.tracks[0].at(0), 1000 / 3.28084, 1e-9);  // feet to the host's metres
    EXPECT_NEAR(f.tracks[0].at(5), 750 / 3.28084, 1e-9);   // straight through the empty cell
    EXPECT_DOUBLE_EQ(f.tracks[1].at(0), 80);                // held before its first value
    EXPECT_DOUBLE_EQ(f.tracks[1].at(7.5), 90);
}

TEST(FlightCsv, ClickRowsAndQuotedCells) {
    const Flight f = parse_flight(std::string_view(
        "# a comment\nt,airspeed\n0,100\n2,click,Radio_Alt_Switch,15,18\n3,click,\"Fuel Selector\",1,2\n4,110\n"));
    ASSERT_EQ(f.clicks.size(), 2u);
    EXPECT_EQ(f.clicks[0].line, 4);
    EXPECT_DOUBLE_EQ(f.clicks[0].t, 2);
    EXPECT_EQ(f.clicks[0].gauge, "Radio_Alt_Switch");
    EXPECT_EQ(f.clicks[0].x, 15);
    EXPECT_EQ(f.clicks[0].y, 18);
    EXPECT_EQ(f.clicks[1].gauge, "Fuel Selector");
    EXPECT_DOUBLE_EQ(f.duration, 4);
}

} // namespace
