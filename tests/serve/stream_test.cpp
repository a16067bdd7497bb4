// What the live page is sent of the gauges' pictures: the patches of what
// changed (painted as the page paints them, they give the picture again),
// their order on the push channel, and the bytes of the demo approach.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "host/serve/broadcast.h"
#include "host/serve/patch.h"
#include "host/serve/session.h"

#ifndef VANDOR_PANELHOST
// This stands in when the build does not define it; the worker program is then given by its bare
// name.
#define VANDOR_PANELHOST "panelhost"
#endif
#ifndef VANDOR_SOURCE_DIR
// The value must be a string literal, because the paths in the last test are formed by joining it
// with adjacent literals.
#define VANDOR_SOURCE_DIR "."
#endif

namespace panelhost {
namespace {

using Words = std::vector<std::uint32_t>;

// A surface of `w` x `h` premultiplied ARGB words (rows without padding).
struct Surface {
    // The words must hold at least w * h entries. Rows are copied one at a time because cairo
    // chooses the stride. The flush has to come before the direct write and the dirty mark after
    // it, or cairo could go on using pixels it had cached.
    Surface(int w, int h, const Words& words) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y)
            std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride, words.data() + static_cast<std::size_t>(y * w),
                        static_cast<std::size_t>(w) * 4);
        cairo_surface_mark_dirty(s);
    }
    // Takes over the caller's reference; the destructor gives it back.
    explicit Surface(cairo_surface_t* owned) : s(owned) {}
    ~Surface() { cairo_surface_destroy(s); }
    // A copy would hold the same pointer, and both destructors would then destroy it.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    // Returns the pixels packed without row padding, so two pictures of one size can be compared
    // with ==.
    Words words() const {
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        Words out(static_cast<std::size_t>(w * h));
        for (int y = 0; y < h; ++y)
            std::memcpy(out.data() + static_cast<std::size_t>(y * w),
                        cairo_image_surface_get_data(s) + static_cast<std::ptrdiff_t>(y) * stride,
                        static_cast<std::size_t>(w) * 4);
        return out;
    }
    cairo_surface_t* s;
};

// cairo pulls the PNG through the callback, which runs only during this call, so the reader can
// live on the stack. A bad PNG does not give null but a surface in an error state, so the caller
// has to check its status. The caller also owns the surface.
cairo_surface_t* decode(const std::string& png) {
    struct Reader {
        const std::string& bytes;
        std::size_t at = 0;
    } reader{png};
    return cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* r = static_cast<Reader*>(closure);
            // A read cairo cannot be given in full fails as a whole. The subtraction cannot wrap,
            // because at never passes the end.
            if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, r->bytes.data() + r->at, length);
            r->at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
}

// A canvas painted as the page paints: a whole picture, or a patch over
// what is there (a box cleared first).
class Page {
public:
    // Painting is cairo's OVER: a clear pixel of a patch leaves the canvas alone and an opaque one
    // replaces it. OVER cannot make a pixel more transparent, so the box mode clears its rectangle
    // first. A failed ASSERT leaves only this function, and the calling test goes on.
    void paint(const PicturePatch& p) {
        Surface picture(decode(p.png));
        ASSERT_EQ(cairo_surface_status(picture.s), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(picture.s), p.width);
        ASSERT_EQ(cairo_image_surface_get_height(picture.s), p.height);
        if (p.mode == PicturePatch::Mode::whole) {
            // The new canvas starts fully clear, so painting over it below gives the picture
            // itself.
            canvas_ = std::make_unique<Surface>(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height));
        }
        // A patch needs a canvas, so a whole picture must have been painted first.
        ASSERT_TRUE(canvas_);
        cairo_t* cr = cairo_create(canvas_->s);
        if (p.mode == PicturePatch::Mode::box) {
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_rectangle(cr, p.x, p.y, p.width, p.height);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        // The offset puts the picture's top left corner at x, y. Outside the picture the source is
        // transparent, so painting the whole canvas changes nothing beyond the patch.
        cairo_set_source_surface(cr, picture.s, p.x, p.y);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    Words words() const { return canvas_->words(); }

private:
    std::unique_ptr<Surface> canvas_;
};

// The pixels of a picture as the page shows it whole (through PNG: the
// colours of a partly transparent pixel are rounded on the way).
Words shown_whole(int w, int h, const Words& words) {
    // A fresh PictureDiff has nothing to compare with, so its first picture comes out whole.
    // Expected pixels thus take the same way through PNG as the tested ones, and the rounding
    // cancels out.
    Page page;
    PictureDiff diff;
    Surface s(w, h, words);
    const auto whole = diff.next(s.s);
    if (!whole) return {};
    page.paint(*whole);
    return page.words();
}

// In premultiplied words no colour may exceed the alpha: kHalf has alpha 0x80 and red 0x40.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kClear = 0;
constexpr std::uint32_t kHalf = 0x80400000;  // half transparent dark red, premultiplied

// An empty mode means that no patch is expected; x, y, w and h are then not looked at.
struct PatchCase {
    const char* name;
    Words before, after;  // 4 x 3 pixels
    std::optional<PicturePatch::Mode> mode;
    int x, y, w, h;
};

// The pairs give a pixel's index, y * 4 + x, and its colour: 5 is column 1 of row 1, and 11 is the
// last corner.
Words picture(std::uint32_t fill, std::initializer_list<std::pair<int, std::uint32_t>> set) {
    Words w(12, fill);
    for (const auto& [at, v] : set) w[static_cast<std::size_t>(at)] = v;
    return w;
}

// The expected box is the smallest one round all changed pixels, old places included. The needle
// leaves 1 and 5 and appears at 6 and 10, so columns 1 to 2 and rows 0 to 2 change: 2 x 3 at 1, 0.
// The mode turns to box as soon as one pixel has to become less opaque.
const PatchCase kPatchCases[] = {
    {"nothing_changed", picture(kRed, {}), picture(kRed, {}), std::nullopt, 0, 0, 0, 0},
    {"one_pixel", picture(kRed, {}), picture(kRed, {{5, kGreen}}), PicturePatch::Mode::changed, 1, 1, 1, 1},
    {"two_corners", picture(kRed, {}), picture(kRed, {{0, kGreen}, {11, kBlue}}), PicturePatch::Mode::changed, 0, 0,
     4, 3},
    {"a_needle_moves", picture(kRed, {{1, kBlue}, {5, kBlue}}), picture(kRed, {{6, kBlue}, {10, kBlue}}),
     PicturePatch::Mode::changed, 1, 0, 2, 3},
    {"opaque_becomes_clear", picture(kRed, {}), picture(kRed, {{6, kClear}, {7, kGreen}}), PicturePatch::Mode::box,
     2, 1, 2, 1},
    {"opaque_becomes_half", picture(kRed, {}), picture(kRed, {{2, kHalf}}), PicturePatch::Mode::box, 2, 0, 1, 1},
    {"clear_becomes_opaque", picture(kClear, {}), picture(kClear, {{4, kGreen}, {9, kBlue}}),
     PicturePatch::Mode::changed, 0, 1, 2, 2},
};

class Patches : public ::testing::TestWithParam<PatchCase> {};

TEST_P(Patches, PaintedOverThePictureBeforeGiveTheNewOne) {
    const PatchCase& c = GetParam();
    PictureDiff diff;
    Page page;
    Surface before(4, 3, c.before), after(4, 3, c.after);
    // The first call sets what the second one compares with, so the order of the two matters.
    const auto first = diff.next(before.s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mode, PicturePatch::Mode::whole);
    page.paint(*first);
    const auto patch = diff.next(after.s);
    ASSERT_EQ(patch.has_value(), c.mode.has_value());
    if (!patch) return;
    EXPECT_EQ(patch->mode, *c.mode);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector{patch->x, patch->y, patch->width, patch->height}), (std::vector{c.x, c.y, c.w, c.h}));
    page.paint(*patch);
    EXPECT_EQ(page.words(), shown_whole(4, 3, c.after));
    // The patch sent twice sets the same pixels again.
    page.paint(*patch);
    // This needs the clearing in box mode: a half transparent pixel painted twice without it would
    // come out more opaque.
    EXPECT_EQ(page.words(), shown_whole(4, 3, c.after));
    // The whole picture the diff keeps is the new one.
    Page fresh;
    fresh.paint(diff.whole());
    EXPECT_EQ(fresh.words(), shown_whole(4, 3, c.after));
}

INSTANTIATE_TEST_SUITE_P(Table, Patches, ::testing::ValuesIn(kPatchCases),
                         [](const ::testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });

TEST(Patches, ANewSizeIsSentWhole) {
    PictureDiff diff;
    Surface small(4, 3, picture(kRed, {})), large(2, 2, Words(4, kBlue));
    ASSERT_TRUE(diff.next(small.s));
    // The canvas itself must change its size, which no patch can do, so the answer is a new whole
    // picture.
    const auto next = diff.next(large.s);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->mode, PicturePatch::Mode::whole);
    EXPECT_EQ((std::vector{next->width, next->height}), (std::vector{2, 2}));
}

TEST(Broadcast, PatchesComeInOrderAfterTheWholePictureTheyChange) {
    Broadcast channel;
    const auto page = channel.join({});
    ASSERT_TRUE(page);
    channel.patch(1, "{\"p\":1}");
    channel.frame(2, "{\"w\":2}");
    channel.patch(1, "{\"p\":2}");
    channel.patch(2, "{\"p\":3}");
    // The output is grouped by gauge: both patches of gauge 1 come before the frame of gauge 2,
    // though the second was queued after it. Within a gauge the order is kept, since a patch only
    // makes sense on the picture before it.
    EXPECT_EQ(*channel.wait(*page, std::chrono::milliseconds(100)),
              "data: {\"p\":1}\n\ndata: {\"p\":2}\n\ndata: {\"w\":2}\n\ndata: {\"p\":3}\n\n");
    // A whole picture replaces the patches of its gauge not yet sent.
    channel.patch(1, "{\"p\":4}");
    // The frame drops the waiting patch 4 of its gauge. Patch 5 comes later and changes the new
    // picture, so it stays behind it.
    channel.frame(1, "{\"w\":1}");
    channel.patch(1, "{\"p\":5}");
    EXPECT_EQ(*channel.wait(*page, std::chrono::milliseconds(100)), "data: {\"w\":1}\n\ndata: {\"p\":5}\n\n");
}

TEST(Broadcast, ATicksEventsWakeThePageOnce) {
    Broadcast channel;
    const auto page = channel.join({});
    ASSERT_TRUE(page);
    {
        // The batch holds events back until it goes out of scope, hence the inner block.
        const Broadcast::Batch batch(channel);
        channel.message("{\"m\":1}");
        // The message is already queued, yet the wait runs out, because the batch is still open.
        // After the block one wait delivers both events together.
        EXPECT_EQ(*channel.wait(*page, std::chrono::milliseconds(10)), ": idle\n\n");
        channel.patch(1, "{\"p\":1}");
    }
    EXPECT_EQ(*channel.wait(*page, std::chrono::milliseconds(10)), "data: {\"m\":1}\n\ndata: {\"p\":1}\n\n");
}

TEST(Broadcast, APageTooFarBehindStartsAgainFromTheState) {
    Broadcast channel;
    // The source is asked for the messages that a page starts from when its queue has been given
    // up.
    channel.set_snapshot_source([] { return std::vector<std::string>{"{\"type\":\"state\"}"}; });
    const auto page = channel.join({});
    ASSERT_TRUE(page);
    const std::string big(64 * 1024, 'x');
    // The loop runs until the bytes sent exceed the limit, so the queue must overflow whatever
    // kMaxQueuedBytes is. All the queued patches are then gone and the page gets the state alone.
    for (std::size_t sent = 0; sent <= Broadcast::kMaxQueuedBytes; sent += big.size()) channel.patch(1, big);
    EXPECT_EQ(*channel.wait(*page, std::chrono::milliseconds(10)), "data: {\"type\":\"state\"}\n\n");
}

TEST(Broadcast, TheNumberOfPagesIsTheServersChoice) {
    Broadcast channel(32);
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(channel.join({}));
    EXPECT_FALSE(channel.join({}));
}

// The demo approach flown whole at the host's tick with one page on the
// stream: the bytes it is sent, counted (not timed), within 1 MB a second
// of flight on average and in its busiest second.
TEST(LivePanel, TheDemoApproachIsSentInLessThanAMegabyteASecond) {
    ServeOptions options;
    options.panel = VANDOR_SOURCE_DIR "/demo/panel.cfg";
    options.flight = VANDOR_SOURCE_DIR "/demo/approach.csv";
    options.worker = VANDOR_PANELHOST;
    Session session(options);
    std::string error;
    ASSERT_TRUE(session.open(error)) << error;
    const auto page = session.join_page();
    ASSERT_TRUE(page);
    // Empties the page's queue without waiting and counts the bytes, event framing included. It
    // stops at the idle text, which is not counted, or at the end of the stream.
    const auto take = [&] {
        std::size_t bytes = 0;
        for (;;) {
            const auto chunk = session.broadcast().wait(*page, std::chrono::milliseconds(0));
            if (!chunk || *chunk == ": idle\n\n") return bytes;
            bytes += chunk->size();
        }
    };
    // One tick before the flight starts brings out the opening state. Its bytes are thrown away,
    // so the figures below cover only changes in flight.
    session.tick();
    take();  // the state and the whole pictures a page starts from
    session.flight_control("play", std::nullopt);
    const int per_second = static_cast<int>(std::lround(1 / options.update_seconds));
    std::vector<std::size_t> seconds(1, 0);
    std::size_t total = 0;
    const double duration = session.panel()["flight"]["duration"];
    // Rounded up, so a last part of a tick is still flown.
    const long flight_ticks = std::lround(std::ceil(duration / options.update_seconds));
    long ticks = 0;
    for (; ticks < flight_ticks; ++ticks) {
        session.tick();
        const std::size_t bytes = take();
        total += bytes;
        // The new second is opened before the bytes are added, so they fall into their own second.
        // At 20 ticks a second, for example, ticks 0 to 19 fill the first entry and tick 20 opens
        // the next; tick 0 is left out because the vector starts with one entry.
        if (ticks % per_second == 0 && ticks > 0) seconds.push_back(0);
        seconds.back() += bytes;
    }
    const double flown = static_cast<double>(ticks) * options.update_seconds;
    const std::size_t busiest = *std::max_element(seconds.begin(), seconds.end());
    std::printf("demo approach, one page: %zu bytes in %ld ticks (%.1f s of flight): %.0f bytes a second, "
                "busiest second %zu bytes\n",
                total, ticks, flown, static_cast<double>(total) / flown, busiest);
    // A flight that hardly ran would send few bytes and meet both limits without showing anything.
    EXPECT_GT(flown, 100);
    EXPECT_LE(static_cast<double>(total) / flown, 1e6);
    // The average alone could hide a burst, so the fullest second has to keep to the same limit.
    EXPECT_LE(busiest, 1'000'000u);
}

} // namespace
} // namespace panelhost
