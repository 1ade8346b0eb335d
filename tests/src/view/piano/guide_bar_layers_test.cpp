// The other patterns' guide bars drawn from layered pictures show exactly the
// pixels their fills would, over any background, overlaps included.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <utility>
#include <vector>

#include "view/piano/guide_bar_layers.h"

namespace quorvel {
namespace {

using Run = GuideBarLayers::Run;

constexpr double kOpacity = 0.38;

struct Bars {
    QVector<QRectF> rects;
    std::vector<int> keys;
    std::vector<Run> runs;

    // One pattern's bars on `keys_used`, `count` of them `width` px wide every `step` px from `left`.
    void AddPattern(const QColor& colour, double left, double step, double width, int count,
                    const std::vector<int>& keys_used, double row_height) {
        const int begin = rects.size();
        for (int i = 0; i < count; ++i) {
            const int key = keys_used[i % keys_used.size()];
            rects.append(QRectF(left + i * step, (128 - (key + 0.5)) * row_height - 1.5, width, 3));
            keys.push_back(key);
        }
        runs.push_back({colour, begin, static_cast<int>(rects.size())});
    }
};

// Pixels of many colours and alphas, as a scroll leaves stale ones under the bars.
QImage Background(const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    unsigned seed = 7;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixelColor(x, y, QColor::fromRgb(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF,
                                                      255));
        }
    }
    return image;
}

void Prepare(QPainter& painter, const QPoint& scroll) {
    painter.translate(-scroll);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(kOpacity);
    painter.setPen(Qt::NoPen);
}

// The fills the scene makes without the pictures.
QImage Filled(const QImage& background, const Bars& bars, const QPoint& scroll) {
    QImage image = background.copy();
    QPainter painter(&image);
    Prepare(painter, scroll);
    for (const Run& run : bars.runs) {
        painter.setBrush(run.colour);
        painter.drawRects(bars.rects.constData() + run.begin, run.end - run.begin);
    }
    return image;
}

bool Layered(GuideBarLayers& layers, QImage& image, const Bars& bars, const QPoint& scroll) {
    QPainter painter(&image);
    Prepare(painter, scroll);
    return layers.Paint(&painter, QRectF(scroll, image.size()), bars.rects, bars.keys, bars.runs);
}

// A paint that leaves the bars to the fills, drawing nothing itself.
testing::AssertionResult LeftToTheFills(GuideBarLayers& layers, const QImage& background, const Bars& bars,
                                        const QPoint& scroll) {
    QImage image = background.copy();
    if (Layered(layers, image, bars, scroll)) {
        return testing::AssertionFailure() << "painted from the pictures";
    }
    if (image != background) {
        return testing::AssertionFailure() << "drew over the background";
    }
    return testing::AssertionSuccess();
}

// A paint from the pictures over the background, which must show what the fills would.
testing::AssertionResult LayeredAsFilled(GuideBarLayers& layers, const QImage& background, const Bars& bars,
                                         const QPoint& scroll) {
    QImage image = background.copy();
    if (!Layered(layers, image, bars, scroll)) {
        return testing::AssertionFailure() << "left to the fills";
    }
    if (image != Filled(background, bars, scroll)) {
        return testing::AssertionFailure() << "the pictures differ from the fills";
    }
    return testing::AssertionSuccess();
}

const QColor kBlue(QStringLiteral("#55BEF0"));
const QColor kViolet(QStringLiteral("#7C6CF2"));

// Bars on rows of `row_height` px, painted scrolled to `scroll`.
struct Case {
    const char* name;
    double row_height;
    QPoint scroll;
    Bars bars;
};

TEST(GuideBarLayersTest, ShowTheFillsPixelForPixel) {
    std::vector<Case> cases(7);
    // Zoomed far out: bars a tenth of a pixel wide, patterns over each other.
    cases[0] = {"slim bars of overlapping patterns", 19.0, QPoint(0, 1380), {}};
    for (int p = 0; p < 8; ++p) {
        cases[0].bars.AddPattern(p % 2 ? kBlue : kViolet, 3.0 + p * 28.7, 0.115, 0.115, 2000, {48, 50, 52, 49, 55}, 19.0);
    }
    // Bars wider than their step cover one another many times over.
    cases[1] = {"bars over bars", 8.0, QPoint(-20, 500), {}};
    cases[1].bars.AddPattern(kBlue, 0.3, 0.7, 2.45, 300, {60, 61}, 8.0);
    cases[1].bars.AddPattern(kViolet, 1.1, 1.3, 5.05, 150, {61, 60, 62}, 8.0);
    // Fractional rows, scrolled to an odd place.
    cases[2] = {"fractional rows", 11.37, QPoint(37, 850), {}};
    cases[2].bars.AddPattern(kBlue, 10.25, 3.1, 2.9, 100, {40, 45, 47, 52}, 11.37);
    cases[2].bars.AddPattern(kBlue, 12.6, 3.1, 2.9, 100, {45, 40}, 11.37);
    // A bar wholly outside the view and an empty one.
    cases[3] = {"bars outside the view", 19.0, QPoint(0, 1400), {}};
    cases[3].bars.AddPattern(kViolet, 5.0, 40.0, 30.0, 8, {50, 10, 120}, 19.0);
    cases[3].bars.rects.append(QRectF(60.0, 1450.0, 0.0, 3.0));
    cases[3].bars.keys.push_back(55);
    const int last = static_cast<int>(cases[3].bars.rects.size());
    cases[3].bars.runs.push_back({kBlue, last - 1, last});

    cases[4] = {"one", 8.0, QPoint(-20, 500), {}};
    cases[4].bars.AddPattern(kViolet, 1.1 + 1.3 * 41, 3.9, 5.05, 3, {62}, 8.0);
    cases[5] = {"two", 8.0, QPoint(-20, 500), {}};
    cases[5].bars.AddPattern(kViolet, 1.1 + 1.3 * 44, 3.9, 5.05, 2, {62}, 8.0);
    cases[6] = {"p2 only", 8.0, QPoint(-20, 500), {}};
    cases[6].bars.AddPattern(kViolet, 1.1, 1.3, 5.05, 150, {61, 60, 62}, 8.0);
    const QImage background = Background(QSize(480, 150));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuideBarLayers layers;
        // Bars seen once are left to the fills; from the second paint on they
        // come from the pictures.
        EXPECT_TRUE(LeftToTheFills(layers, background, c.bars, c.scroll));
        for (int paint = 0; paint < 2; ++paint) {
            ASSERT_TRUE(LayeredAsFilled(layers, background, c.bars, c.scroll));
        }
        // A bar that moved, or a sideways scroll, makes new pictures.
        Bars moved = c.bars;
        moved.rects[moved.runs.front().begin].translate(1.5, 0);
        const QPoint sideways = c.scroll + QPoint(3, 0);
        for (const auto& [bars, scroll] : {std::pair(moved, c.scroll), std::pair(c.bars, sideways)}) {
            EXPECT_TRUE(LeftToTheFills(layers, background, bars, scroll));
            ASSERT_TRUE(LayeredAsFilled(layers, background, bars, scroll));
        }
    }
}

// Scrolled up or down, the pictures show what the fills would at the new
// place, also where the engine rounds a bar's edges differently there (near
// the top of the device, across powers of two) or clips them (at the edges).
TEST(GuideBarLayersTest, ShowTheFillsScrolledUpAndDown) {
    std::vector<Case> cases(3);
    cases[0] = {"slim bars of overlapping patterns", 19.0, QPoint(0, 1000), {}};
    for (int p = 0; p < 6; ++p) {
        cases[0].bars.AddPattern(p % 2 ? kBlue : kViolet, 0.7 + p * 31.3, 0.117, 0.113, 1500,
                                 {48, 50, 52, 49, 55, 57, 59, 60, 62, 64}, 19.0);
    }
    cases[1] = {"fractional rows", 11.37, QPoint(-3, 560), {}};
    cases[1].bars.AddPattern(kBlue, 10.25, 3.1, 2.9, 150, {40, 45, 47, 52, 55, 58, 61, 66}, 11.37);
    cases[1].bars.AddPattern(kViolet, 12.6, 3.1, 2.9, 150, {45, 40, 61, 66}, 11.37);
    // Bars across the left and right edges of the view.
    cases[2] = {"bars across the edges", 19.0, QPoint(40, 1000), {}};
    cases[2].bars.AddPattern(kViolet, 10.0, 83.0, 70.0, 8, {50, 53, 56, 59}, 19.0);
    const QImage background = Background(QSize(300, 260));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuideBarLayers layers;
        EXPECT_TRUE(LeftToTheFills(layers, background, c.bars, c.scroll));
        // Row by row, then in jumps far from where the pictures were drawn,
        // to bands they did not hold and back; painted twice at a place, they
        // are drawn anew there.
        std::vector<int> moves;
        for (int rows = -150; rows <= 150; ++rows) {
            moves.push_back(rows);
        }
        moves.insert(moves.end(), {-700, -700, -699, -698, 160, 160, 161, 480, 481, 481, 482, -20, -20, 0});
        for (const int rows : moves) {
            SCOPED_TRACE(rows);
            const QPoint scroll = c.scroll + QPoint(0, rows);
            ASSERT_TRUE(LayeredAsFilled(layers, background, c.bars, scroll));
        }
    }
}

// A scroll shows a band at a new place each frame, where the engine rounds its
// edges as at the places before only within the same powers of two: scrolled
// back over ground it covered, every band wholly in view comes from a picture.
TEST(GuideBarLayersTest, ScrolledBackOverGroundCoveredFillNoBandInView) {
    constexpr double kRow = 19.0;
    const QSize device(300, 400);
    Bars bars;
    for (int p = 0; p < 4; ++p) {
        bars.AddPattern(p % 2 ? kBlue : kViolet, 5.0 + p * 40.3, 0.117, 0.113, 1200,
                        {40, 43, 45, 48, 50, 52, 55, 57, 59, 60, 62, 64, 67, 69, 71, 72}, kRow);
    }
    // Bands whose rows reach past the top or bottom of the device.
    const auto across_edges = [&](int scroll_y) {
        int count = 0;
        for (int key = 40; key <= 72; ++key) {
            const double top = (128 - (key + 0.5)) * kRow - 1.5 - scroll_y;
            const int first = static_cast<int>(std::floor(top)) - 1;
            const int last = static_cast<int>(std::floor(top + 3)) + 1;
            count += last >= 0 && first < device.height() && (first < 0 || last >= device.height()) ? 1 : 0;
        }
        return count;
    };
    const QImage background = Background(device);
    GuideBarLayers layers;
    EXPECT_TRUE(LeftToTheFills(layers, background, bars, QPoint(0, 1000)));
    std::vector<int> sweep;
    for (int y = 1000; y <= 1700; y += 37) {
        sweep.push_back(y);
    }
    sweep.insert(sweep.end(), sweep.rbegin() + 1, sweep.rend());
    for (int pass = 0; pass < 2; ++pass) {
        for (const int y : sweep) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << " at " << y);
            ASSERT_TRUE(LayeredAsFilled(layers, background, bars, QPoint(0, y)));
            if (pass > 0) {
                EXPECT_LE(layers.filled_bands(), across_edges(y));
            }
        }
    }
}

TEST(GuideBarLayersTest, LeaveToTheFillsWhatTheyCannotShowExactly) {
    const QColor blue(QStringLiteral("#55BEF0"));
    const QImage background = Background(QSize(120, 60));
    // Rows of 2 px: bars of neighbouring keys share pixels.
    Bars crowded;
    crowded.AddPattern(blue, 0.0, 2.0, 1.5, 40, {60, 61}, 2.0);
    GuideBarLayers layers;
    QImage image = background.copy();
    for (int paint = 0; paint < 2; ++paint) {
        EXPECT_FALSE(Layered(layers, image, crowded, QPoint(0, 100)));
    }
    EXPECT_EQ(image, background);

    // A painter that scales would resample the pictures.
    Bars bars;
    bars.AddPattern(blue, 0.0, 2.0, 1.5, 40, {60, 62}, 19.0);
    QPainter painter(&image);
    painter.scale(1.5, 1.5);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int paint = 0; paint < 2; ++paint) {
        EXPECT_FALSE(layers.Paint(&painter, QRectF(0, 0, 80, 40), bars.rects, bars.keys, bars.runs));
    }
}

}  // namespace
}  // namespace quorvel
