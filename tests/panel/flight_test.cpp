// panelhost fly, end to end: the sound track holds each callout from the
// update that starts it, the MP4 holds a frame for every 1/fps of the flight,
// and a bad flight file is refused with its line, writing nothing. And the
// exit status of panelhost lint, which scripts rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the panelhost program through the shell and judges it by its exit status, its combined
// output and the files it leaves behind. The fixture gives a test its own folder with a small
// panel; the test adds a flight, runs it, then reads the results back: sound with the WAVE reader
// here, video with ffprobe and ffmpeg. Expected times are worked out from a straight descent and
// 18 updates a second, then turned into sample positions at this rate. Many tests end by comparing
// the folder's listing, so a stray output or a work folder left behind fails them.
constexpr int kRate = 11025;
// Seconds in one host update. Update k happens at k / 18 s, so a flight of 19.2 s has updates 0 to
// 345 (19.2 * 18 = 345.6), which is where the 346 in the tests comes from.
constexpr double kTick = 1.0 / 18;

struct Outcome {
    // The exit status, or -1 when the pipe could not be opened or the shell did not exit normally.
    int status;
    std::string output;  // standard output and error
};

// Test paths only (no blanks, no quotes): the shell may see them.
Outcome run(const std::string& command) {
    // Starts at -1 so that a failed popen cannot pass for a successful run.
    Outcome r{-1, {}};
    // popen hands back standard output only; the redirection at the end of the command brings the
    // error messages into the same text.
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return r;
    char buffer[4096];
    // Reads until end of file before pclose, so a command with more output than the pipe holds is
    // not left blocked or cut off.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.output.append(buffer, n);
    // pclose waits for the command and returns a wait status, not an exit code, so the code has to
    // be unpacked from it.
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A file that cannot be opened gives an empty vector, not an error; callers notice it by the size
// or the content.
std::vector<unsigned char> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, lowest first, as RIFF stores its numbers: 11 2B 00 00 (hex) is 0x2B11 = 11025.
// The top byte is made unsigned before the shift, since a set high bit would not fit a signed int.
// The caller must make sure that at + 3 is inside the vector.
std::uint32_t word(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

// The "data" chunk of a RIFF WAVE file, and its rate and bits per sample.
struct Wave {
    std::uint32_t rate = 0;
    // 8 or 16. It stays 0 until the "fmt " chunk has been read, and the samples cannot be split
    // without it.
    int bits = 0;
    std::vector<double> samples;  // in [-1, 1)
};

// Walks the chunks one after another and skips those it does not know. The samples go into one
// list in file order, so the result is a waveform only for a single channel.
Wave read_wave(const fs::path& path) {
    const std::vector<unsigned char> b = read_file(path);
    Wave w;
    // The chunks begin after the 12 bytes of "RIFF", size and "WAVE"; each needs 8 bytes for its
    // own name and size.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = word(b, at + 4);
        const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        if (id == "fmt ") {
            // The chunk's content starts at + 8. The rate follows two 16-bit fields, hence + 12,
            // and the bits per sample lie 14 bytes into the content, hence + 22; their low byte is
            // enough for 8 or 16.
            w.rate = word(b, at + 12);
            w.bits = b[at + 22];
        } else if (id == "data") {
            // The step is the sample width, so "fmt " must come before "data". 8-bit samples are
            // unsigned around 128 (128 gives 0, 0 gives -1), 16-bit ones are signed with the low
            // byte first; both end up on the same scale and can be compared.
            for (std::size_t i = at + 8; i + (w.bits / 8) <= at + 8 + size && i < b.size(); i += w.bits / 8)
                w.samples.push_back(w.bits == 8 ? (b[i] - 128) / 128.0
                                                : static_cast<std::int16_t>(b[i] | b[i + 1] << 8) / 32768.0);
        }
        // RIFF pads a chunk of odd size with one byte that its size does not count: a chunk of 5
        // bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return w;
}

// Finds the recording by its number alone, whatever the rest of its name: 80 looks for a file
// starting with "0080_".
fs::path recording(int sound) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%04d_", sound);
    for (const auto& e : fs::directory_iterator(fs::path(VANDOR_SOURCE_DIR) / "resources" / "voice"))
        if (e.path().filename().string().rfind(prefix, 0) == 0) return e.path();
    // No such recording: read_wave then finds no bytes and returns a Wave without samples.
    return {};
}

// The offset in [from, to] at which `needle` matches `track` best, and how well
// (normalised cross-correlation, 1 = the same shape).
std::pair<long, double> best_match(const std::vector<double>& track, const std::vector<double>& needle, long from,
                                   long to) {
    // The needle's energy is the same at each offset, so it is summed once, outside the search.
    double needle_energy = 0;
    for (double v : needle) needle_energy += v * v;
    // A correlation is never below -1, so the first offset tried replaces this start. The offset
    // -1 comes back only when the needle fits nowhere in the range.
    std::pair<long, double> best{-1, -2};
    // A negative `from` is moved up to 0, and the needle must lie wholly inside the track, so no
    // offset reads past its end.
    for (long at = std::max(0L, from); at <= to && at + static_cast<long>(needle.size()) <= static_cast<long>(track.size());
         ++at) {
        double dot = 0, energy = 0;
        for (std::size_t i = 0; i < needle.size(); ++i) {
            const double v = track[static_cast<std::size_t>(at) + i];
            dot += v * needle[i];
            energy += v * v;
        }
        // Dividing by both energies takes the volume out: a copy at half volume has half the dot
        // product and a quarter of the energy, and still scores 1. A silent stretch scores 0
        // instead of dividing by zero.
        const double score = energy > 0 ? dot / std::sqrt(energy * needle_energy) : 0;
        // Strictly greater, so the earliest of equally good offsets wins.
        if (score > best.second) best = {at, score};
    }
    return best;
}

class Fly : public testing::Test {
protected:
    void TearDown() override {
        // After a failure the folder stays, so the flight and whatever was written can be looked
        // at.
        if (!HasFailure()) fs::remove_all(dir_);
    }
    void SetUp() override {
        // Per process too: two builds' suites may run at once.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test holds a slash
        // ("IsRefusedWithItsLineAndWritesNothing/empty"), which would otherwise make a folder
        // within a folder.
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::path(testing::TempDir()) / ("fly_" + std::to_string(::getpid()) + "_" + name);
        // A failed run keeps its folder, and process ids come round again; without this, files()
        // could list old outputs.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The temporary stream closes at the end of the statement, so the panel is fully on disk
        // before a command reads it.
        std::ofstream(dir_ / "panel.cfg") << "[Window00]\nsize_mm=260,130\n"
                                             "gauge00=Vandor_Gauges!Radio_Alt, 0, 0, 128, s1\n"
                                             "gauge01=Vandor_Gauges!Altimeter, 130, 0, 128\n"
                                             "gauge02=Vandor_Gauges!Radio_Alt_Switch, 0, 100, 30\n";
    }
    // Writes the flight into the test's folder and flies it on the test's panel, with `outputs`
    // added to the command line as it stands. The result goes into `r`; the return value is the
    // command itself. The gauges are looked for in the folder of the module under test.
    std::string fly(const std::string& csv_text, const std::string& outputs, Outcome& r) {
        std::ofstream(dir_ / "flight.csv") << csv_text;
        const std::string cmd = std::string(PANELHOST_PATH) + " fly " + (dir_ / "flight.csv").string() + " --panel " +
                                (dir_ / "panel.cfg").string() + " --gauges " +
                                fs::path(VANDOR_MODULE_PATH).parent_path().string() + " " + outputs;
        r = run(cmd);
        return cmd;
    }
    // The names directly in the test's folder, folders included, so a leftover work folder shows
    // up. They are sorted because directory order is unspecified.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

// 560 ft down to 240 ft in 19.2 s (1,000 ft/min), with the avionics supply
// high enough for the callouts.
const char kThroughThreeHeights[] =
    "t,radio_height_ft,vertical_speed_fpm,avionics_supply\n0,560,-1000,28\n19.2,240,-1000,28\n";

// The first update whose radio altitude is at or below `feet` on that descent.
int update_reaching(double feet) {
    // Counts updates until the straight line is low enough. 500 ft is passed at 3.6 s, which is
    // 64.8 updates, so the answer is 65; 400 ft gives 173 and 300 ft gives 281.
    for (int k = 0;; ++k)
        if (560 + (240 - 560) * (k * kTick) / 19.2 <= feet) return k;
}

TEST_F(Fly, EachCalloutIsInTheSoundFromTheUpdateThatStartsIt) {
    Outcome r;
    fly(kThroughThreeHeights, "--wav " + (dir_ / "sound.wav").string(), r);
    ASSERT_EQ(r.status, 0) << r.output;
    const Wave track = read_wave(dir_ / "sound.wav");
    EXPECT_EQ(track.rate, static_cast<std::uint32_t>(kRate));
    EXPECT_EQ(track.bits, 16);
    // 346 updates of 612.5 samples each (11025 / 18): 211,925 samples. The sound lasts as long as
    // the frames do, a little past the flight's last row.
    EXPECT_EQ(track.samples.size(), static_cast<std::size_t>(std::llround(346 / 18.0 * kRate)));
    for (const auto& [sound, feet] : std::vector<std::pair<int, double>>{{80, 500}, {90, 400}, {100, 300}}) {
        SCOPED_TRACE("sound " + std::to_string(sound));
        const Wave voice = read_wave(recording(sound));
        ASSERT_FALSE(voice.samples.empty());
        // The first sample at or after the update's time.
        const long expected = static_cast<long>(std::ceil(update_reaching(feet) * kTick * kRate - 1e-6));
        // A quarter of a second either way is about four and a half updates, so a callout that
        // starts an update early or late is still found, and the failure shows by how many samples
        // it is off.
        const auto [at, score] = best_match(track.samples, voice.samples, expected - kRate / 4, expected + kRate / 4);
        EXPECT_EQ(at, expected);
        // The score ignores volume, so rounding to 16 bits costs next to nothing, while a callout
        // cut short or mixed with another sound would lower it.
        EXPECT_GT(score, 0.999);
    }
    // Before the first callout: silence.
    const long first = static_cast<long>(std::ceil(update_reaching(500) * kTick * kRate - 1e-6));
    // ASSERT stops at the first sample that is not silent; EXPECT would print a failure for each
    // of tens of thousands.
    for (long i = 0; i < first; ++i) ASSERT_EQ(track.samples[static_cast<std::size_t>(i)], 0.0) << "sample " << i;
}

TEST_F(Fly, AClickOnTheSwitchSilencesTheCallouts) {
    // The power switch off at 2 s, on again at 10 s: the 500-ft callout (3.6 s)
    // is not spoken, the 300-ft one (15.6 s) is.
    const std::string csv =
        "t,radio_height_ft,vertical_speed_fpm,avionics_supply\n0,560,-1000,28\n"
        "2,click,Radio_Alt_Switch,15,18\n10,click,Radio_Alt_Switch,15,18\n19.2,240,-1000,28\n";
    Outcome r;
    fly(csv, "--wav " + (dir_ / "sound.wav").string(), r);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\"sounds\":1"), std::string::npos) << r.output;
    const Wave track = read_wave(dir_ / "sound.wav");
    const Wave voice = read_wave(recording(100));
    const long expected = static_cast<long>(std::ceil(update_reaching(300) * kTick * kRate - 1e-6));
    // Silence right up to the 300-ft callout shows that neither of the two earlier heights was
    // spoken.
    for (long i = 0; i < expected; ++i) ASSERT_EQ(track.samples[static_cast<std::size_t>(i)], 0.0) << "sample " << i;
    const auto [at, score] = best_match(track.samples, voice.samples, expected - kRate / 4, expected + kRate / 4);
    EXPECT_EQ(at, expected);
    EXPECT_GT(score, 0.999);
}

TEST_F(Fly, TheVideoHasAFrameForEveryTickOfTheFlight) {
    Outcome r;
    fly(kThroughThreeHeights, "-o " + (dir_ / "flight.mp4").string(), r);
    ASSERT_EQ(r.status, 0) << r.output;
    // -count_frames decodes the stream and counts what is really there, instead of trusting a
    // number in the file's header.
    const Outcome video = run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=codec_name,nb_read_frames,duration -of csv=p=0 " + (dir_ / "flight.mp4").string());
    ASSERT_EQ(video.status, 0) << video.output;
    std::istringstream fields(video.output);
    std::string codec, duration, frames;
    // ffprobe prints fields in its own order, not in the order asked for, so the duration is read
    // before the frame count.
    std::getline(fields, codec, ',');
    std::getline(fields, duration, ',');
    std::getline(fields, frames);
    EXPECT_EQ(codec, "h264");
    EXPECT_EQ(std::stoi(frames), 346);  // 19.2 s at 18 frames a second, the last frame within it
    EXPECT_NEAR(std::stod(duration), 346 / 18.0, 1e-3);
    const Outcome audio = run("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,duration "
                          "-of csv=p=0 " + (dir_ / "flight.mp4").string());
    EXPECT_EQ(audio.output.substr(0, 4), "aac,") << audio.output;
    // Looser than for the video, because AAC is coded in frames of 1,024 samples, which is 0.093 s
    // at 11,025 Hz.
    EXPECT_NEAR(std::stod(audio.output.substr(4)), 346 / 18.0, 0.1);
    EXPECT_EQ(files(), (std::vector<std::string>{"flight.csv", "flight.mp4", "panel.cfg"}));  // no work folder left
}

// The video shows what was drawn: every frame, decoded, is the PNG frame of
// its tick within the coder's loss, block by block. The encoder is told
// which blocks stayed the same and copies them from the frame before, so a
// block taken for unchanged while it changed (the radio altimeter's needle
// turning, the altimeter's drums) stands out as a block far from its picture.
TEST_F(Fly, EveryVideoFrameIsItsDrawnFrameBlockByBlock) {
    Outcome r;
    fly(kThroughThreeHeights, "-o " + (dir_ / "flight.mp4").string() + " --frames " + (dir_ / "frames").string(), r);
    ASSERT_EQ(r.status, 0) << r.output;
    // Decodes an input to raw RGB, three bytes a pixel with no headers, so the same offset means
    // the same pixel in both files. It uses EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    const auto decoded = [&](const std::string& input, const char* name) {
        const Outcome o = run("ffmpeg -v error -nostdin " + input + " -f rawvideo -pix_fmt rgb24 " + (dir_ / name).string());
        EXPECT_EQ(o.status, 0) << o.output;
        return read_file(dir_ / name);
    };
    const std::vector<unsigned char> video = decoded("-i " + (dir_ / "flight.mp4").string(), "video.rgb");
    const std::vector<unsigned char> drawn =
        decoded("-framerate 18 -i " + (dir_ / "frames" / "frame_%05d.png").string(), "drawn.rgb");
    constexpr int kWidth = 260, kHeight = 130, kBlock = 16;  // the window of the test's panel
    constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 3;
    // The loops below index both files by position, so the sizes must be right before they start.
    ASSERT_EQ(video.size(), 346 * kFrameBytes);
    ASSERT_EQ(drawn.size(), video.size());
    double worst = 0;
    std::string where;
    for (std::size_t frame = 0; frame < 346; ++frame)
        for (int by = 0; by < kHeight; by += kBlock)
            for (int bx = 0; bx < kWidth; bx += kBlock) {
                // Counted, not assumed: a whole block has 16 * 16 * 3 = 768 values, but 260 x 130
                // is no multiple of 16, so the last column is 4 pixels wide and the last row 2
                // high.
                long sum = 0, count = 0;
                // y counts pixel rows, while x counts bytes along the row, hence the factor 3 in
                // its limits.
                for (int y = by; y < std::min(kHeight, by + kBlock); ++y)
                    for (int x = bx * 3; x < std::min(kWidth, bx + kBlock) * 3; ++x, ++count) {
                        const std::size_t at = frame * kFrameBytes + (std::size_t{static_cast<unsigned>(y)} * kWidth * 3) + x;
                        sum += std::abs(int{video[at]} - int{drawn[at]});
                    }
                // The mean is taken per block because a whole frame would hide a stale one: a
                // single block off by 100 levels moves the mean of the frame by only about 0.76.
                const double mean = double(sum) / count;
                if (mean > worst) {
                    worst = mean;
                    where = "frame " + std::to_string(frame) + ", block at " + std::to_string(bx) + ", " +
                            std::to_string(by);
                }
            }
    // Printed on success too, so that a slow drift towards the limit can be seen.
    std::printf("largest mean difference of a block: %.2f (%s)\n", worst, where.c_str());
    EXPECT_LE(worst, 6.0) << where;
}

TEST_F(Fly, FramesAtTheirOwnRate) {
    Outcome r;
    // Frames at 10 a second fall at 0 to 1.0 s; the next, at 1.1 s, would be past the flight's end
    // at 1.05 s. The column is named by the host variable's number.
    fly("t,614\n0,100\n1.05,90\n", "--fps 10 --frames " + (dir_ / "frames").string(), r);
    ASSERT_EQ(r.status, 0) << r.output;
    int pngs = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "frames")) pngs += e.path().extension() == ".png";
    EXPECT_EQ(pngs, 11);  // 0, 0.1, ..., 1.0
}

TEST_F(Fly, AnotherRunsFramesAreTakenAwayAndNothingElse) {
    Outcome r;
    fs::create_directories(dir_ / "frames");
    // One leftover directly follows this run's last frame, frame_00010, and the other lies far
    // beyond it, so deleting only the next number would not be enough.
    for (const char* left : {"frame_00011.png", "frame_00250.png"}) std::ofstream(dir_ / "frames" / left) << "old";
    std::ofstream(dir_ / "frames" / "notes.txt") << "mine";
    fly("t,614\n0,100\n1.05,90\n", "--fps 10 --frames " + (dir_ / "frames").string(), r);
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "frames")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // ASSERT, because names[10] is read below.
    ASSERT_EQ(names.size(), 12u);  // frame_00000 to frame_00010, and the user's file
    EXPECT_EQ(names.front(), "frame_00000.png");
    EXPECT_EQ(names[10], "frame_00010.png");
    EXPECT_EQ(names.back(), "notes.txt");
}

TEST_F(Fly, AnOutputNamedForAnotherFormatIsRefused) {
    struct Case {
        const char* option;
        const char* message;
    };
    const Case cases[] = {
        {"-o out.avi", "-o writes an MP4 video: name it .mp4, not out.avi"},
        {"--wav out.mp3", "--wav writes a WAVE file: name it .wav, not out.mp3"},
        {"--callouts out.txt", "--callouts writes a CSV file: name it .csv, not out.txt"},
        {"--plot out.jpg", "--plot writes a PNG picture: name it .png, not out.jpg"},
        {"--callouts c.csv --plot-vars 614", "--plot-vars chooses the strips of --plot PLOT.png: give that too"},
    };
    for (const Case& c : cases) {
        Outcome r;
        fly("t,614\n0,100\n1,90\n", std::string(c.option), r);
        // Status 2 stands for a command line that cannot be carried out as given; a bad flight
        // file gives 1, as FlyBad checks.
        EXPECT_EQ(r.status, 2) << c.option;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(files(), (std::vector<std::string>{"flight.csv", "panel.cfg"})) << c.option;
    }
}

// The demo's approach: every callout by name, in the order of the heights
// from 2,500 ft down (the decision height's "minimums" instead of 200 ft).
TEST_F(Fly, TheDemoApproachPrintsItsCalloutsByNameAndWritesThemAsCsv) {
    const fs::path demo = fs::path(VANDOR_SOURCE_DIR) / "demo";
    // Built here and not by fly(), because flight and panel are the demo's own; that is why the
    // folder listing at the end has no flight.csv.
    const Outcome r = run(std::string(PANELHOST_PATH) + " fly " + (demo / "approach.csv").string() + " --panel " +
                          (demo / "panel.cfg").string() + " --gauges " +
                          fs::path(VANDOR_MODULE_PATH).parent_path().string() + " --callouts " +
                          (dir_ / "callouts.csv").string() + " --plot " + (dir_ / "plot.png").string());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string timeline =
        "2500 ft at 2.4 s\n1000 ft at 65.4 s\n500 ft at 89.9 s\n400 ft at 95.3 s\n300 ft at 100.6 s\n"
        "minimums at 106.0 s\n100 ft at 111.4 s\n50 ft at 114.4 s\n40 ft at 115.1 s\n30 ft at 115.9 s\n"
        "20 ft at 116.8 s\n10 ft at 118.0 s\n";
    // On standard output before the summary (the sanitizers' report may stand in the output too).
    const std::size_t at = r.output.find(timeline);
    ASSERT_NE(at, std::string::npos) << r.output;
    // The 10 characters straight after the last callout must open the JSON summary, so nothing may
    // be printed between the two.
    EXPECT_EQ(r.output.substr(at + timeline.size(), 10), "{\"flight\":") << r.output;
    EXPECT_NE(r.output.find("\"sounds\":12"), std::string::npos) << r.output;
    const std::vector<unsigned char> csv = read_file(dir_ / "callouts.csv");
    const std::vector<unsigned char> golden = read_file(fs::path(VANDOR_SOURCE_DIR) / "tests" / "panel" / "golden" /
                                                        "approach_callouts.csv");
    // Compared as text, so a failure shows the rows that differ.
    EXPECT_EQ(std::string(csv.begin(), csv.end()), std::string(golden.begin(), golden.end()))
        << "to take this run's as the reference: cp " << (dir_ / "callouts.csv").string() << " tests/panel/golden/";
    // Heights going down, each callout within a tick's descent of its own.
    std::istringstream rows(std::string(csv.begin(), csv.end()));
    std::string row;
    // Reads the header row and drops it.
    std::getline(rows, row);
    // Higher than any flight, so the first row passes.
    double last = 1e9;
    while (std::getline(rows, row)) {
        // The height is the row's last cell, whatever cells come before it.
        const double height = std::stod(row.substr(row.rfind(',') + 1));
        EXPECT_LT(height, last) << row;
        last = height;
    }
    // The plot: a PNG of the fixed width, six strips high.
    const std::vector<unsigned char> png = read_file(dir_ / "plot.png");
    // A PNG starts with 8 bytes of signature, then the length and name of its first chunk, then
    // width and height at bytes 16 and 20, so 24 bytes have to be there.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // PNG stores its numbers highest byte first, the other way round from word().
    auto big_endian = [&](std::size_t at) {
        return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | png[at + 2] << 8 | png[at + 3];
    };
    EXPECT_EQ(big_endian(16), 1280u);
    EXPECT_EQ(big_endian(20), 1262u);  // plot_height(6)
    EXPECT_EQ(files(), (std::vector<std::string>{"callouts.csv", "panel.cfg", "plot.png"}));  // no work folder left
}

TEST_F(Fly, AColumnToPlotThatTheFlightLacksIsNamed) {
    Outcome r;
    fly(kThroughThreeHeights, "--plot " + (dir_ / "plot.png").string() + " --plot-vars radio_height_ft,airspeed", r);
    EXPECT_EQ(r.status, 2);
    // The whole output is compared, so the refusal must be the only thing printed. The columns it
    // lists leave out the time.
    EXPECT_EQ(r.output, "panelhost fly: --plot-vars: the flight has no column \"airspeed\" to plot (its columns: "
                        "radio_height_ft, vertical_speed_fpm, avionics_supply)\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"flight.csv", "panel.cfg"}));
}

TEST_F(Fly, APlotThatCannotBeWrittenLeavesTheOtherFilesUnwrittenToo) {
    Outcome r;
    // Only the plot's folder is missing; the callouts file could have been written. That it is
    // absent too shows that the outputs appear together or not at all.
    fly(kThroughThreeHeights, "--callouts " + (dir_ / "callouts.csv").string() + " --plot " +
                                  (dir_ / "no" / "plot.png").string(), r);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("panelhost fly: cannot make a work folder in " + (dir_ / "no").string()), std::string::npos)
        << r.output;
    EXPECT_EQ(files(), (std::vector<std::string>{"flight.csv", "panel.cfg"}));
}

TEST_F(Fly, WithoutFfmpegTheVideoIsRefused) {
    std::ofstream(dir_ / "flight.csv") << "t,614\n0,100\n1,90\n";
    // env changes PATH for panelhost alone: the shell has found env by then, and panelhost must be
    // given by its path, not by a bare name.
    const Outcome r = run("env PATH=/nonexistent " + std::string(PANELHOST_PATH) + " fly " +
                      (dir_ / "flight.csv").string() + " --panel " + (dir_ / "panel.cfg").string() + " -o " +
                      (dir_ / "out.mp4").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "panelhost: -o needs ffmpeg, and no folder of PATH has it (Debian: apt-get install ffmpeg)\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"flight.csv", "panel.cfg"}));
}

TEST_F(Fly, LintExitsZeroForACleanFileAndOneWithFindings) {
    const std::string lint = std::string(PANELHOST_PATH) + " lint --gauges " +
                             fs::path(VANDOR_MODULE_PATH).parent_path().string() + " ";
    const Outcome clean = run(lint + (fs::path(VANDOR_SOURCE_DIR) / "demo" / "panel.cfg").string());
    EXPECT_EQ(clean.status, 0) << clean.output;
    EXPECT_EQ(clean.output, (fs::path(VANDOR_SOURCE_DIR) / "demo" / "panel.cfg").string() +
                                ": no findings (1 window, 22 gauges)\n");
    std::ofstream(dir_ / "bad.cfg") << "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 0, 0, 100\n"
                                       "gauge01=Vandor_Gauges!Clock, 50, 50, 100\n";
    const Outcome bad = run(lint + (dir_ / "bad.cfg").string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.output, (dir_ / "bad.cfg").string() +
                              ":3: warning: gauge01 (Clock at 50, 50, 100 x 100) overlaps gauge00 (Airspeed at 0, 0, "
                              "100 x 100)\n");
}

struct BadFlight {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores, and
    // must be unique in the table.
    const char* name;
    const char* csv;
    const char* message;  // after "FILE:"
};

// The line numbers count each line of the file, comments and blanks included: "only_comments" has
// two and is refused at 2. 1e307 is still a valid double and goes out of range only when converted
// to the host's unit. 0x266 is 614 in hexadecimal, so the last case names one variable twice.
const BadFlight kBadFlights[] = {
    {"empty", "", "1: error: the flight is empty: no header, no rows"},
    {"only_comments", "# nothing\n\n", "2: error: the flight is empty: no header, no rows"},
    {"header_only", "t,614\n", "1: error: the flight has a header but no rows"},
    {"unknown_column", "t,614,radio_hieght_ft\n0,1,2\n",
     "1: error: column \"radio_hieght_ft\": unknown variable \"radio_hieght_ft\" (nearest name: radio_height_ft)"},
    {"column_zero", "t,0\n0,1\n", "1: error: column \"0\" is no host variable (ids start at 1)"},
    {"integer_not_whole", "t,fuel_selector\n0,1\n1,1.5\n",
     "3: error: fuel_selector takes whole numbers that fit 32 bits: \"1.5\""},
    {"time_backwards", "t,614\n0,100\n2,90\n1.5,80\n", "4: error: time goes backwards: 1.5 after 2"},
    {"value_not_a_number", "t,614\n0,100\n1,ninety\n", "3: error: 614 is not a number: \"ninety\""},
    {"time_not_a_number", "t,614\n0,100\none,90\n", "3: error: time is not a number: \"one\""},
    {"not_finite", "t,614\n0,100\n1,inf\n", "3: error: 614 is not a number: \"inf\""},
    {"out_of_range_converted", "t,throttle_lever_pct\n0,1e307\n1,0\n",
     "2: error: throttle_lever_pct is out of range in the host's unit: \"1e307\""},
    {"too_many_cells", "t,614\n0,100,5\n", "2: error: row has 3 cells; the header has 2"},
    {"negative_time", "t,614\n-1,100\n", "2: error: time -1 is before 0"},
    {"lasts_nothing", "t,614\n0,100\n", "2: error: the flight lasts 0 seconds: its last time is 0"},
    {"bad_click", "t,614\n0,100\n1,click,Radio_Alt,10\n", "3: error: a click row is t,click,GAUGE,x,y"},
    {"click_on_no_gauge", "t,614\n0,100\n1,click,Airspeed,10,10\n",
     "3: error: the panel shows no gauge \"Airspeed\" to click"},
    {"same_variable_twice", "t,614,0x266\n0,1,2\n", "1: error: columns \"614\" and \"0x266\" are the same host variable 614"},
};

class FlyBad : public Fly, public testing::WithParamInterface<BadFlight> {};

TEST_P(FlyBad, IsRefusedWithItsLineAndWritesNothing) {
    Outcome r;
    // Asks for a video, a sound track and a folder of frames at once, so the listing below shows
    // that none of them was begun.
    fly(GetParam().csv, "-o " + (dir_ / "out.mp4").string() + " --wav " + (dir_ / "out.wav").string() +
                            " --frames " + (dir_ / "frames").string(), r);
    EXPECT_EQ(r.status, 1);
    // Equality, not a search: one error for the file, and nothing printed before or after it.
    EXPECT_EQ(r.output, (dir_ / "flight.csv").string() + ":" + GetParam().message + "\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"flight.csv", "panel.cfg"}));
}

// Names each case by its `name`, so a failure reads ".../time_backwards" and not ".../6".
INSTANTIATE_TEST_SUITE_P(Files, FlyBad, testing::ValuesIn(kBadFlights),
                         [](const testing::TestParamInfo<BadFlight>& info) { return std::string(info.param.name); });

} // namespace
