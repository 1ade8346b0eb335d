#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "audio/audio/cached_audio.h"
#include "largest_difference.h"
#include "track_view_fixture.h"
#include "view/edit/audio/engine_waveform.h"
#include "view/track/item/audio_pattern_item.h"
#include "view/track/item/audio_waveform_image.h"
#include "view/track/item/device_layer_cache.h"
#include "view/track/item/sing_pattern_item.h"
#include "view/track/item/title_text.h"
#include "works/bean/waveform_source.h"
#include "works/bean/note.h"

namespace quorvel::test {
namespace {

constexpr int kHeight = 68;  // the body at row factor 1

// The rows set (opaque) in one column of a waveform image.
QList<int> RowsOf(const QImage& image, int column) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (qAlpha(image.pixel(column, y)) == 255) {
            rows.append(y);
        }
    }
    return rows;
}

QList<int> Range(int from, int to) {
    QList<int> rows;
    for (int y = from; y <= to; ++y) {
        rows.append(y);
    }
    return rows;
}

// A content of 200 px holding n samples of one value per channel.
QImage Constant(std::initializer_list<float> values, double spp, int left = 0, int right = 200) {
    std::vector<std::vector<float>> channels;
    for (float value : values) {
        channels.emplace_back(static_cast<std::size_t>(std::lround(200 * spp)), value);
    }
    return DrawWaveformImage(SampleVectorsWaveform(std::move(channels)), WaveformSpan{0, 200, left, right}, kHeight);
}

TEST(WaveformImageTest, RegimesFollowSamplesPerPixel) {
    struct Case {
        const char* name;
        float value;
        double spp;
        QList<int> column_rows;  // column 100
    };
    const Case cases[] = {
        {"silence, peak bars", 0.0f, 100, {34}},
        {"silence, dots", 0.0f, 10, {34}},
        {"half scale, peak bars", 0.5f, 51, Range(17, 51)},
        {"half scale at 50: dots", 0.5f, 50, {51}},
        {"half scale at 1: dots", 0.5f, 1, {51}},
    };
    for (const Case& c : cases) {
        const QImage image = Constant({c.value}, c.spp);
        ASSERT_EQ(image.size(), QSize(200, kHeight)) << c.name;
        EXPECT_EQ(RowsOf(image, 100), c.column_rows) << c.name;
        EXPECT_EQ(RowsOf(image, 5), c.column_rows) << c.name;
    }
}

TEST(WaveformImageTest, FullScaleSquareWaveFillsEveryRow) {
    std::vector<float> square(20000);
    for (std::size_t i = 0; i < square.size(); ++i) {
        square[i] = (i / 25) % 2 == 0 ? 1.0f : -1.0f;
    }
    const QImage image = DrawWaveformImage(SampleVectorsWaveform({square}), WaveformSpan{0, 200, 0, 200}, kHeight);
    for (int column : {10, 100, 190}) {
        EXPECT_EQ(RowsOf(image, column), Range(0, kHeight - 1)) << column;
    }
}

TEST(WaveformImageTest, SingleSamplesDrawBlocksWithTheAreaBelowFilled) {
    const QImage image = Constant({0.0f}, 0.5);  // two pixels per sample
    EXPECT_EQ(RowsOf(image, 0), Range(33, 35));
    EXPECT_EQ(RowsOf(image, 1), Range(33, kHeight - 1));
    EXPECT_EQ(RowsOf(image, 2), Range(33, 35));
    EXPECT_EQ(RowsOf(image, 3), Range(33, kHeight - 1));
}

TEST(WaveformImageTest, StereoPutsTheFirstChannelOnTop) {
    for (double spp : {100.0, 10.0, 0.5}) {
        const QImage image = Constant({0.5f, 0.0f}, spp);
        bool upper = false;
        bool lower = false;
        for (int column = 1; column < 100; ++column) {
            for (int row : RowsOf(image, column)) {
                (row < kHeight / 2 ? upper : lower) = true;
            }
        }
        EXPECT_TRUE(upper) << spp;
        EXPECT_TRUE(lower) << spp;
        // Silence in the second channel sits on its lane's middle; the first
        // channel's half-scale value lies off its own lane's middle.
        EXPECT_TRUE(RowsOf(image, 50).contains(kHeight / 2 + kHeight / 4)) << spp;
        EXPECT_FALSE(RowsOf(image, 50).contains(kHeight / 4) && spp <= 50) << spp;
    }
}

// The editor draws from the engine's decoded copy and its peaks; every regime
// and every position of the visible part must come out as the samples give it.
TEST(WaveformImageTest, PeaksOfTheEngineCopyDrawAsTheSamplesDo) {
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    const int frames = 300001;
    std::vector<std::vector<float>> sides(2, std::vector<float>(frames));
    for (int i = 0; i < frames; ++i) {
        // A swelling tone under noise, so the bars vary from column to column.
        const float tone = std::sin(static_cast<float>(i) * 0.01f) * static_cast<float>(i % 40000) / 40000.0f;
        sides[0][static_cast<size_t>(i)] = tone + noise(random) * 0.2f;
        sides[1][static_cast<size_t>(i)] = -tone * 0.5f + noise(random);
    }
    auto decoded = audio::CachedAudio::Build(frames, [&](int channel, int from, int count, float* out) {
        std::copy_n(sides[static_cast<size_t>(channel)].begin() + from, count, out);
    });
    const struct {
        double spp;
        int left;  // first column, in content pixels
    } cases[] = {{4000, 0}, {1234.5, 7}, {100, 1000}, {51, 5000}, {50, 3}, {7.3, 20000}, {1, 299000},
                 {0.3, 500000}, {63.9, 4600}};
    for (int channels : {1, 2}) {
        const SampleVectorsWaveform samples(
            std::vector<std::vector<float>>(sides.begin(), sides.begin() + channels));
        const EngineWaveform engine(decoded, channels);
        for (const auto& c : cases) {
            const int content = static_cast<int>(frames / c.spp);
            // The last columns' windows reach past the samples' end.
            const WaveformSpan span{0, content, std::min(c.left, content - 10), std::min(c.left + 1500, content)};
            const QImage expected = DrawWaveformImage(samples, span, kHeight);
            ASSERT_FALSE(expected.isNull()) << c.spp;
            EXPECT_EQ(DrawWaveformImage(engine, span, kHeight), expected) << channels << " channels at " << c.spp;
        }
    }
}

TEST(WaveformImageTest, NothingToDrawGivesNoImage) {
    EXPECT_TRUE(Constant({0.0f}, 10, 50, 50).isNull());
    EXPECT_TRUE(DrawWaveformImage(SampleVectorsWaveform({{}}), WaveformSpan{0, 200, 0, 200}, kHeight).isNull());
    EXPECT_TRUE(DrawWaveformImage(SampleVectorsWaveform({{0.0f}}), WaveformSpan{0, 0, 0, 200}, kHeight).isNull());
    EXPECT_TRUE(DrawWaveformImage(SampleVectorsWaveform({{0.0f}, {0.0f}, {0.0f}}), WaveformSpan{0, 200, 0, 200},
                                  kHeight)
                    .isNull());
}

// A paint device that writes down the texts drawn on it.
class TextRecorder : public QPaintDevice {
public:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(QStringList* texts) : texts_(texts) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts_->append(item.text()); }
        Type type() const override { return User; }

    private:
        QStringList* texts_;
    };

    QPaintEngine* paintEngine() const override { return &engine_; }
    QStringList texts;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return 4000;
            case PdmHeight:
                return 200;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    mutable Engine engine_{&texts};
};

class PatternPaintTest : public TrackViewTest {
protected:
    static QImage Paint(BasePatternItem* item) {
        QImage image(static_cast<int>(item->boundingRect().width()), 76, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
        return image;
    }
    // The texts drawn, run together (a text of several scripts comes in several runs).
    static QString Texts(BasePatternItem* item) {
        TextRecorder recorder;
        QPainter painter(&recorder);
        QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
        painter.end();
        return recorder.texts.join(QString());
    }
    // The body's colour at 0.8 over black.
    static QRgb Body(const QColor& colour) {
        return qRgb(qRound(colour.red() * 0.8), qRound(colour.green() * 0.8), qRound(colour.blue() * 0.8));
    }
    static bool Near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    }
    static bool AnyDiffers(const QImage& image, const QRect& area, QRgb colour) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!Near(image.pixel(x, y), colour)) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(PatternPaintTest, SilentPatternsLookMutedWithoutRenderStrip) {
    const auto track = NewSingTrack();
    const auto other = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 3840);
    pattern->AddNote(std::make_shared<Note>(0, 480, 60));
    pattern->SetFragmentState(1, 0.0, 4.0, false);
    BasePatternItem* item = state->FindPatternItem(pattern);
    const QRgb muted_body = Body(QColor(QStringLiteral("#535659")));
    const QPoint body(300, 30);
    const QPoint strip(300, 70);
    const QRect icon(180, 26, 24, 24);

    struct Case {
        const char* name;
        std::function<void()> set;
        bool muted;
    };
    const Case cases[] = {
        {"audible", [] {}, false},
        {"pattern muted", [&] { pattern->set_is_mute(true); }, true},
        {"track muted", [&] { track->set_mute(true); }, true},
        {"other track soloed", [&] { other->set_solo(true); }, true},
        {"both soloed",
         [&] {
             track->set_solo(true);
             other->set_solo(true);
         },
         false},
    };
    for (const Case& c : cases) {
        pattern->set_is_mute(false);
        track->set_mute(false);
        track->set_solo(false);
        other->set_solo(false);
        c.set();
        const QImage image = Paint(item);
        EXPECT_EQ(Near(image.pixel(body), muted_body), c.muted) << c.name;
        EXPECT_EQ(Near(image.pixel(strip), image.pixel(body)), c.muted) << c.name << " strip";
        EXPECT_EQ(AnyDiffers(image, icon, image.pixel(body)), c.muted) << c.name << " icon";
    }
    EXPECT_TRUE(Near(Paint(item).pixel(body), Body(QColor(track->color()))));
}

// The note miniature: one key is a 5 px band near the middle; rap notes sit 5 px
// per semitone of their reference pitch around key 60.
TEST_F(PatternPaintTest, NoteMiniatureRows) {
    const auto dark_rows = [](const QImage& image, int column) {
        QList<int> rows;
        for (int y = 4; y < 72; ++y) {
            const QRgb pixel = image.pixel(column, y);
            if (qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40) {
                rows.append(y);
            }
        }
        return rows;
    };
    const auto track = NewSingTrack();
    const auto sung = AddSingPattern(track, 0, 3840);
    sung->AddNote(std::make_shared<Note>(0, 480, 60));
    sung->AddNote(std::make_shared<Note>(960, 480, 60));
    const QImage plain = Paint(state->FindPatternItem(sung));
    const QList<int> band = dark_rows(plain, 20);
    ASSERT_FALSE(band.isEmpty());
    EXPECT_LE(band.size(), 6);
    EXPECT_NEAR((band.first() + band.last()) / 2.0, 38.0, 5.0);
    EXPECT_EQ(dark_rows(plain, 140), band);
    EXPECT_TRUE(dark_rows(plain, 70).isEmpty());

    const auto rap = AddSingPattern(NewSingTrack(true), 0, 3840);
    rap->set_rap_type(SingPattern::kRapRhythm);
    auto high = std::make_shared<Note>(0, 480, 40);
    high->set_rap_base_pitch(62);
    auto low = std::make_shared<Note>(960, 480, 40);
    low->set_rap_base_pitch(58);
    rap->AddNote(high);
    rap->AddNote(low);
    const QImage spoken = Paint(state->FindPatternItem(rap));
    const QList<int> upper = dark_rows(spoken, 20);
    const QList<int> lower = dark_rows(spoken, 140);
    ASSERT_FALSE(upper.isEmpty());
    ASSERT_FALSE(lower.isEmpty());
    EXPECT_EQ(lower.first() - upper.first(), 20);
}

// An item drawn from its cached picture (body, notes, render strip, name and
// marks) looks as painted directly, at any scale and sub-pixel offset, and after
// every kind of edit or state that changes what the picture shows.
TEST_F(PatternPaintTest, CachedNotesLookAsPaintedDirectly) {
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 130, 7680);
    for (int n = 0; n < 60; ++n) {
        // Wide and narrow notes (rounded and batched), on many keys.
        pattern->AddNote(std::make_shared<Note>(n * 120, n % 3 == 0 ? 360 : 40, 50 + (n * 7) % 20));
    }
    for (int f = 0; f < 8; ++f) {
        pattern->SetFragmentState(f, f * 1.0, f + 1.0, f % 2 == 0);
    }
    auto* item = static_cast<SingPatternItem*>(state->FindPatternItem(pattern));
    const QRectF source = item->sceneBoundingRect().adjusted(-3, -3, 3, 3);
    const auto render = [&](bool cached, const QSize& size, QPointF shift) {
        item->set_layer_cached(cached);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(QStringLiteral("#202326")));
        QPainter painter(&image);
        scene()->render(&painter, QRectF(QPointF(0, 0) + shift, QSizeF(size)), source, Qt::IgnoreAspectRatio);
        return image;
    };
    const auto expect_same = [&](const char* step) {
        const struct {
            QSize size;
            QPointF shift;
        } views[] = {
            {source.size().toSize(), {0, 0}},
            {source.size().toSize(), {0.37, 0.61}},
            {QSize(190, 40), {0.5, 0.25}},  // an overview: every note narrower than a pixel
            {QSize(1500, 130), {0, 0}},
        };
        for (const auto& view : views) {
            const QImage direct = render(false, view.size, view.shift);
            // Twice: the first draws the picture, the second copies it.
            render(true, view.size, view.shift);
            EXPECT_LE(LargestDifference(render(true, view.size, view.shift), direct), 2)
                << step << " at " << view.size.width() << " px";
        }
        EXPECT_TRUE(DeviceLayerCache::Holds(item)) << step;
    };
    // The notes the item keeps read agree with those an item made now reads.
    const auto expect_notes_read = [&](const char* step) {
        SingPatternItem fresh(state.get(), track, pattern);
        EXPECT_EQ(Paint(item), Paint(&fresh)) << step;
    };
    expect_same("as made");
    // Edits of the notes themselves go through commands, which mark the pattern
    // dirty; the picture follows that mark, not a reading of every note.
    pattern->notes().first()->set_key_index(70);
    pattern->is_dirty = true;
    expect_same("a note to another key");
    expect_notes_read("a note to another key");
    pattern->notes()[5]->set_width(900);
    pattern->is_dirty = true;
    expect_same("a note longer");
    expect_notes_read("a note longer");
    pattern->AddNote(std::make_shared<Note>(7000, 480, 40));
    expect_same("a note added");
    expect_notes_read("a note added");
    pattern->SetFragmentState(1, 1.0, 2.0, true);
    expect_same("a fragment rendered");
    work->ModifyTempo(0, 90.0f);
    expect_same("another tempo");
    pattern->set_is_mute(true);
    expect_same("muted");
    pattern->set_is_mute(false);
    pattern->set_name(QStringLiteral("副歌 2"));
    expect_same("named");
    item->setSelected(true);
    expect_same("selected");
    NewAudioTrack();
    item->BeginEdit();
    item->set_edit_track_index(1);
    expect_same("dragged onto an audio track");
    item->CommitEdit(false, nullptr);
}

// Rectangles stored straight into a picture come out as the painter's own
// drawRects draws them, pixel for pixel: edges at pixel centres, rectangles cut
// by the clip, widths below a pixel, translucent fills over colour.
TEST(FillRectsTest, StoresThePixelsDrawRectsPaints) {
    struct Case {
        const char* name;
        QPointF offset;
        QColor colour;
        qreal opacity;
        QImage::Format format;
    };
    const Case cases[] = {
        {"opaque, whole pixels", {0, 0}, QColor(16, 18, 22), 1.0, QImage::Format_ARGB32_Premultiplied},
        {"opaque, half pixels", {0.354166, 27.5}, QColor(16, 18, 22), 1.0, QImage::Format_ARGB32_Premultiplied},
        {"opaque, any offset", {0.354166, 0.61}, QColor(83, 86, 89), 1.0, QImage::Format_RGB32},
        {"translucent white", {0.4, 0.5}, Qt::white, 0.3, QImage::Format_ARGB32_Premultiplied},
        {"translucent black", {0.77, 0.25}, Qt::black, 0.3, QImage::Format_ARGB32_Premultiplied},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> along(-6.0, 150.0);
    for (const Case& c : cases) {
        QVector<QRectF> rects;
        for (int i = 0; i < 300; ++i) {
            // Notes of the miniatures: float places, at least a pixel wide, rows of
            // half-pixel steps; and strip pieces abutting along one row.
            const float x = static_cast<float>(along(random));
            const double width = i % 3 == 0 ? 1.0 : std::uniform_real_distribution<double>(0.2, 9.0)(random);
            const double y = i % 2 == 0 ? 4 + (i % 24) * 2.5 : 68.0;
            rects.append(i % 2 == 0 ? QRectF(x, y, std::max(1.0f, static_cast<float>(width)), 2 + i % 3)
                                    : QRectF(i * 0.61 - 5, y, 0.61, 4));
        }
        const QRectF clip(0.3, 3.7, 130.45, 68.4);
        QImage backdrop(160, 90, c.format);
        for (int y = 0; y < backdrop.height(); ++y) {
            for (int x = 0; x < backdrop.width(); ++x) {
                backdrop.setPixel(x, y, qRgba(x, y * 2, 120, c.format == QImage::Format_RGB32 ? 255 : 204));
            }
        }
        backdrop = backdrop.convertToFormat(c.format);
        bool stored_all = false;
        const auto paint = [&](bool stored) {
            QImage image = backdrop.copy();
            QPainter painter(&image);
            painter.translate(c.offset);
            const QRectF device_clip = painter.deviceTransform().mapRect(clip);
            painter.setClipRect(clip);
            painter.setPen(Qt::NoPen);
            painter.setBrush(c.colour);
            painter.setOpacity(c.opacity);
            const bool stored_here = stored && FillRects(&painter, device_clip, rects);
            stored_all = stored_all || stored_here;
            if (!stored_here) {
                painter.drawRects(rects);
            }
            painter.end();
            return image;
        };
        const QImage stored = paint(true);
        EXPECT_EQ(stored, paint(false)) << c.name;
        EXPECT_TRUE(stored_all) << c.name;
    }
    // A device of another kind is left to the painter.
    TextRecorder recorder;
    QPainter painter(&recorder);
    painter.setBrush(Qt::black);
    EXPECT_FALSE(FillRects(&painter, QRectF(0, 0, 10, 10), {QRectF(1, 1, 3, 3)}));
}

// A pattern's name drawn from its kept layout comes out as the painter's own
// text drawing draws it, pixel for pixel, the first time and from then on:
// scripts and directions mixed, line breaks, tabs, names cut at the end or the
// rectangle's height, fractional places, painters of either direction.
TEST(TitleTextTest, DrawsThePixelsThePaintersTextDrawingDraws) {
    const QStringList names = {QStringLiteral("未命名"),
                               QStringLiteral("Verse 1 "),
                               QStringLiteral("שלום עולם"),
                               QStringLiteral("混合 mixed 文本 مرحبا 123"),
                               QStringLiteral("two\nlines\rand\ttab"),
                               QStringLiteral("<b>not rich</b> & a name that runs well past a narrow body")};
    const QRectF rects[] = {QRectF(4, 8, 188, 12), QRectF(4.3, 8.7, 30.2, 12), QRectF(10.5, 3.25, 300, 40)};
    for (const Qt::LayoutDirection direction : {Qt::LayoutDirectionAuto, Qt::LeftToRight, Qt::RightToLeft}) {
        for (const QString& name : names) {
            for (const QRectF& rect : rects) {
                for (const double shift : {0.0, 0.37}) {
                    const auto draw = [&](bool kept) {
                        QImage image(360, 60, QImage::Format_ARGB32_Premultiplied);
                        image.fill(QColor(40, 90, 120));
                        QPainter painter(&image);
                        painter.setLayoutDirection(direction);
                        painter.translate(shift, shift / 2);
                        painter.setPen(QColor(0xE9, 0xE9, 0xE9));
                        if (kept) {
                            DrawTitleText(&painter, rect, name);
                        } else {
                            QFont font;
                            font.setPointSize(9);
                            painter.setFont(font);
                            painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, name);
                        }
                        painter.end();
                        return image;
                    };
                    const QImage expected = draw(false);
                    EXPECT_EQ(draw(true), expected) << name.toStdString() << " " << rect.width() << " " << direction;
                    EXPECT_EQ(draw(true), expected) << name.toStdString() << " again";
                }
            }
        }
    }
}

// The first paint after a zoom already shows every item at the new scale, as
// painted directly: no picture of the old scale is shown stretched meanwhile.
TEST_F(PatternPaintTest, FirstPaintAfterAZoomLooksAsPaintedDirectly) {
    const auto track = NewSingTrack();
    QList<SingPatternItem*> items;
    for (int p = 0; p < 4; ++p) {
        const auto pattern = AddSingPattern(track, p * 3840, 3840);
        for (int n = 0; n < 16; ++n) {
            pattern->AddNote(std::make_shared<Note>(n * 240, 200, 50 + n % 12));
        }
        pattern->is_dirty = true;
        items.append(static_cast<SingPatternItem*>(state->FindPatternItem(pattern)));
    }
    items[1]->setSelected(true);
    const auto grab = [&](bool cached) {
        for (SingPatternItem* item : items) {
            item->set_layer_cached(cached);
        }
        return viewport()->grab().toImage();
    };
    grab(true);
    for (const double notch : {120.0, 120.0, -120.0}) {
        widget->ZoomXAtViewX(notch, QPointF(300, 100));
        const QImage first = grab(true);
        EXPECT_LE(LargestDifference(first, grab(false)), 2) << notch;
    }
}

// The pictures a paint draws ahead on several threads are those the GUI
// thread draws, byte for byte, zoom after zoom: names, rap rows, render strips,
// selection and the shared bodies included.
TEST_F(PatternPaintTest, PicturesDrawnAheadOnThreadsEqualThoseOfTheGuiThread) {
    const auto track = NewSingTrack();
    const auto rap_track = NewSingTrack(true);
    QList<BasePatternItem*> items;
    for (int p = 0; p < 12; ++p) {
        for (const auto& t : {track, rap_track}) {
            const auto pattern = AddSingPattern(t, 90 + p * 2700, 1800 + p * 61);
            for (int n = 0; n < 30; ++n) {
                auto note = std::make_shared<Note>(n * 60, n % 6 == 0 ? 250 : 30, 44 + (n * 7 + p) % 25);
                note->set_rap_base_pitch(52 + n % 11);
                pattern->AddNote(note);
            }
            if (t == rap_track) {
                pattern->set_rap_type(SingPattern::kRapRhythm);
            }
            for (int f = 0; f < 4; ++f) {
                pattern->SetFragmentState(f, f * 0.3, f * 0.3 + 0.2, f % 2 == 0);
            }
            pattern->set_name(p % 3 == 0 ? QStringLiteral("副歌第%1段").arg(p)
                                         : QStringLiteral("A Latin name long enough to be cut %1").arg(p));
            pattern->is_dirty = true;
            items.append(state->FindPatternItem(pattern));
        }
    }
    items[3]->setSelected(true);
    items[8]->setSelected(true);
    const auto grab = [&](bool ahead) {
        DeviceLayerCache::set_draws_ahead(ahead);
        if (!ahead) {
            for (BasePatternItem* item : items) {
                DeviceLayerCache::Forget(item);
            }
        }
        const QImage image = viewport()->grab().toImage();
        DeviceLayerCache::set_draws_ahead(true);
        return image;
    };
    grab(true);
    const double notches[] = {120, 120, -120, 120, -120, -120, -120, 120, 120, 120, 120, -120};
    for (int i = 0; i < 24; ++i) {
        widget->ZoomXAtViewX(notches[i % 12], QPointF(i % 2 == 0 ? 250 : 900, 100));
        const QImage ahead = grab(true);
        ASSERT_EQ(ahead, grab(false)) << i;
    }
}

// Pictures copied composed over the view's background instead of blended show
// the very pixels blending does, whatever changed beneath them since they were
// composed: the rows' selection, the grid of another zoom, a scroll, a
// pattern moved under another (also where their row crosses the view's top
// edge); an audio pattern beside them paints directly.
TEST_F(PatternPaintTest, PicturesComposedOverTheBackgroundLookAsBlended) {
    QList<std::shared_ptr<SingPattern>> patterns;
    for (int t = 0; t < 3; ++t) {
        const auto track = NewSingTrack(t == 2);
        for (int p = 0; p < 5; ++p) {
            const auto pattern = AddSingPattern(track, 70 + p * 2900 + t * 45, 2400 + p * 97);
            for (int n = 0; n < 24; ++n) {
                pattern->AddNote(std::make_shared<Note>(n * 100, n % 4 == 0 ? 260 : 50, 48 + (n * 5 + p) % 17));
            }
            pattern->set_name(QStringLiteral("段 %1").arg(p));
            pattern->is_dirty = true;
            patterns.append(pattern);
        }
    }
    const auto audio = NewAudioTrack();
    AddAudioPattern(audio, 500, 3.0);
    state->FindPatternItem(patterns[6])->setSelected(true);
    const auto grab = [&](bool composes) {
        DeviceLayerCache::set_composes(composes);
        const QImage image = viewport()->grab().toImage();
        DeviceLayerCache::set_composes(true);
        return image;
    };
    const auto move = [&](int index, int tick) {
        patterns[index]->set_real_pos(tick);
        state->FindPatternItem(patterns[index])->RefreshGeometry();
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"as made", [] {}},
        {"a row selected",
         [&] {
             state->selected_track_indexes() = {0, 2};
             emit state->SnSelectedTrackIndexChanged();
         }},
        {"zoomed in", [&] { widget->ZoomXAtViewX(120, QPointF(400, 100)); }},
        {"scrolled", [&] { widget->horizontalScrollBar()->setValue(widget->horizontalScrollBar()->value() + 37); }},
        // The first row crosses the view's top edge for the rest.
        {"shorter and scrolled down",
         [&] {
             widget->resize(1200, 230);
             QCoreApplication::processEvents();
             widget->verticalScrollBar()->setValue(static_cast<int>(state->y_axis()->offset_y()) + 30);
         }},
        {"moved under another", [&] { move(1, patterns[2]->real_pos() - 300); }},
        {"moved away again", [&] { move(1, 3040); }},
        {"zoomed out", [&] { widget->ZoomXAtViewX(-120, QPointF(900, 100)); }},
    };
    for (const auto& step : steps) {
        step.change();
        QCoreApplication::processEvents();
        // The first paint blends, the second composes, the third copies.
        grab(true);
        grab(true);
        const QImage copied = grab(true);
        ASSERT_EQ(copied, grab(false)) << step.name;
        EXPECT_TRUE(DeviceLayerCache::HoldsComposed(state->FindPatternItem(patterns[0]))) << step.name;
    }
}

// The pictures a view's paint draws together once its items are drawn show
// what blending each at once shows, keep to the region the paint was asked for
// (one of several parts too) and lie beneath what the view draws after its
// items (the rubber band).
TEST_F(PatternPaintTest, PicturesDrawnTogetherKeepToThePaintsRegion) {
    QList<SingPatternItem*> items;
    for (int t = 0; t < 2; ++t) {
        const auto track = NewSingTrack();
        for (int p = 0; p < 4; ++p) {
            const auto pattern = AddSingPattern(track, 90 + p * 3000 + t * 700, 2600);
            for (int n = 0; n < 20; ++n) {
                pattern->AddNote(std::make_shared<Note>(n * 120, 100, 50 + (n * 3 + p) % 11));
            }
            pattern->is_dirty = true;
            items.append(static_cast<SingPatternItem*>(state->FindPatternItem(pattern)));
        }
    }
    const QRect port = viewport()->rect();
    QRegion region(QRect(0, 10, port.width(), 25));
    region += QRect(port.width() / 3, 40, port.width() / 4, 60);
    // Without composing over the background, every picture is blended at once.
    const auto render = [&](bool cached, bool together) {
        for (SingPatternItem* item : items) {
            item->set_layer_cached(cached);
        }
        DeviceLayerCache::set_composes(together);
        QImage image(port.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        viewport()->render(&image, QPoint(), region);
        DeviceLayerCache::set_composes(true);
        return image;
    };
    const QImage direct = render(false, false);
    // The region's bounding rectangle lands at the image's corner.
    ASSERT_EQ(direct.pixel(5, 28), QColor(Qt::magenta).rgba());
    // Blended at the first sighting, composed at the second, copied then.
    for (int sighting = 0; sighting < 3; ++sighting) {
        const QImage together = render(true, true);
        EXPECT_LE(LargestDifference(together, direct), 2) << sighting;
        ASSERT_EQ(together, render(true, false)) << sighting;
    }
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(port.width() - 5, port.height() - 5));
    QTest::mouseMove(viewport(), QPoint(20, 20));
    ASSERT_FALSE(widget->rubberBandRect().isEmpty());
    const QImage banded = render(true, true);
    EXPECT_LE(LargestDifference(banded, render(false, false)), 2);
    EXPECT_EQ(banded, render(true, false));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
}

TEST_F(PatternPaintTest, DragOntoTheWrongKindOfTrackShowsTheRefusal) {
    const auto track = NewSingTrack();
    // A grey of its own: the palette's next colour depends on the tests run before.
    track->set_color(QStringLiteral("#535659"));
    NewAudioTrack();
    const auto pattern = AddSingPattern(track, 0, 3840);
    BasePatternItem* item = state->FindPatternItem(pattern);
    item->BeginEdit();
    item->set_edit_track_index(1);
    const QRgb refused = Paint(item).pixel(300, 30);
    EXPECT_GT(qRed(refused), qGreen(refused) + 60);
    item->set_edit_track_index(0);
    EXPECT_TRUE(Near(Paint(item).pixel(300, 30), Body(QColor(track->color()))));
    item->CommitEdit(false, nullptr);
}

TEST_F(PatternPaintTest, AudioItemTextsTellTheWaveformStateAndShift) {
    const auto clip = AddAudioPattern(NewAudioTrack(), 0, 8.0);
    clip->set_name(QStringLiteral("伴奏"));
    clip->set_audio_file_path(QStringLiteral("/tmp/gone.wav"));
    clip->set_is_loaded(false);
    clip->set_waveform_ready(false);
    auto* item = state->FindPatternItem(clip);
    EXPECT_EQ(Texts(item), QStringLiteral("音频读取失败：/tmp/gone.wav伴奏"));
    // A path wider than the pattern gives way in its middle: the words and the
    // file's name stay inside the body.
    const QString folder = QStringLiteral("/tmp/") + QString(80, QLatin1Char('d'));
    clip->set_audio_file_path(folder + QStringLiteral("/gone-for-good.wav"));
    const QString failed = Texts(item).chopped(2);
    EXPECT_TRUE(failed.startsWith(QStringLiteral("音频读取失败：/tmp/"))) << failed.toStdString();
    EXPECT_TRUE(failed.endsWith(QStringLiteral("gone-for-good.wav"))) << failed.toStdString();
    QFont font;
    font.setPixelSize(20);
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(failed), item->boundingRect().width());
    clip->set_is_loaded(true);
    EXPECT_EQ(Texts(item), QStringLiteral("音频数据加载中...伴奏"));
    clip->set_rising_falling_tone(-2.0f);
    EXPECT_EQ(Texts(item), QStringLiteral("音频数据加载中...-2伴奏"));
    clip->set_rising_falling_tone(1.5f);
    EXPECT_EQ(Texts(item), QStringLiteral("音频数据加载中...1.5伴奏"));
}

TEST_F(PatternPaintTest, AudioImageCoversTheVisiblePartAndIsReused) {
    const auto clip = AddAudioPattern(NewAudioTrack(), 0, 20.0);  // 1920 px at factor 1
    clip->SetWaveform(std::make_shared<SampleVectorsWaveform>(
        std::vector<std::vector<float>>{std::vector<float>(20 * 44100, 0.0f)}));
    clip->set_is_loaded(true);
    clip->set_waveform_ready(true);
    auto* item = static_cast<AudioPatternItem*>(state->FindPatternItem(clip));
    Paint(item);
    ASSERT_NE(item->waveform_image(), nullptr);
    const std::shared_ptr<QImage> first = item->waveform_image();
    EXPECT_LT(first->width(), 1920);
    EXPECT_EQ(first->height(), kHeight);
    Paint(item);
    EXPECT_EQ(item->waveform_image(), first);

    // Content no wider than nothing: the key is kept, nothing new is drawn.
    state->x_axis()->set_scale_factor(0.5);
    Paint(item);
    EXPECT_NE(item->waveform_image(), first);
    clip->SetWaveform(std::make_shared<SampleVectorsWaveform>(std::vector<std::vector<float>>{{}}));
    state->x_axis()->set_scale_factor(1.0);
    const std::shared_ptr<QImage> kept = item->waveform_image();
    Paint(item);
    EXPECT_EQ(item->waveform_image(), kept);
    EXPECT_EQ(item->waveform_key()[1], 1920);
}

}  // namespace
}  // namespace quorvel::test
