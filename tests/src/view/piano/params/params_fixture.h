#pragma once

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

#include "../piano_roll_fixture.h"
#include "ai/engine/fragment_feature.h"
#include "ai/engine/syllable_feature.h"
#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_response_event.h"
#include "ai/engine/note_feature.h"
#include "view/piano/params/pitch_line_editor.h"

namespace quorvel::test {

// The piano editor over one pattern with exact pixel scales: one tick per
// pixel and 38 px key rows, so a row's middle is an exact pitch value.
class ParamsTest : public PianoRollTest {
protected:
    static constexpr int kRowPx = 38;

    void SetUp() override {
        PianoRollTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Singleton<MenuEditObj>::Instance()->SetLastTool(kPitchObject, kPenTool);
        Singleton<MenuEditObj>::Instance()->SetLastTool(kParamObject, kPenTool);
        Transport()->set_params_ready(true);
    }
    void TearDown() override {
        Transport()->set_params_ready(true);
        PianoRollTest::TearDown();
    }

    static AudioControl* Transport() { return Singleton<AudioControl>::Instance(); }

    // Shows `count` notes of `length` ticks at key 60 at exact scales.
    std::shared_ptr<SingPattern> ShowExact(int count, int length = 480, int rap_type = SingPattern::kNotRap) {
        std::shared_ptr<SingPattern> shown = ShowPattern(count, length, 0, rap_type);
        controller()->x_axis()->set_scale_factor(10.0);
        controller()->y_axis()->set_scale_factor(kRowPx / PianoScaleYAxis::kBase);
        // Fits the predicted-value caches to the pattern, as a parameter rendering does.
        work->ResetParams();
        return shown;
    }

    void PitchMode(int tool) {
        Singleton<MenuEditObj>::Instance()->SetLastTool(kPitchObject, tool);
        controller()->SetPitchMode(true);
    }

    PitchLineEditor* editor() const { return controller()->scene()->pitch_line_editor(); }

    // The viewport point of a tick and a pitch value.
    QPoint AtValue(double tick, double value) const {
        return QPoint(qRound(MapSceneXToView(view(), tick * TickPx())),
                      qRound(MapSceneYToView(view(), (128 - value) * RowPx())));
    }
    void Press(const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(viewport(), button, Qt::NoModifier, at);
    }
    void MoveTo(const QPoint& at) { QTest::mouseMove(viewport(), at); }
    void Release(const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(viewport(), button, Qt::NoModifier, at);
    }
    void Stroke(const QPoint& from, const QPoint& to) {
        Press(from);
        MoveTo(to);
        Release(to);
    }

    // Predicted pitch for the first `frames` frames of the content: f0(frame)
    // in Hz (0 = unvoiced), merged by the work's own cache code.
    void CachePitch(int frames, const std::function<float(int)>& f0) {
        auto fragment = Fragment(frames);
        fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
        for (int k = 0; k <= frames; ++k) {
            fragment->base_reply->add_f0s(f0(k));
        }
        work->MergeFragmentPitch(fragment);
    }
    void CacheEnergy(int frames, float energy) {
        auto fragment = Fragment(frames);
        fragment->addition_reply = std::make_shared<QV::Singing::MetadataReply>();
        for (int k = 0; k <= frames; ++k) {
            fragment->addition_reply->add_energy(energy);
        }
        work->MergeFragmentEnergy(fragment);
    }
    static void Respond(int type) {
        WorkRenderingResponseEvent event;
        event.type = type;
        emit Singleton<ModelProvider>::Instance()->SnRepRenderingByWorkRendering(event);
    }

    // What the scene's foreground paints over an exposed scene rectangle.
    QImage Foreground(const QRectF& rect) const {
        QImage image(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.translate(-rect.topLeft());
        editor()->DrawForeground(&painter, rect);
        return image;
    }
    // Pixels whose colour is close to grey 192 or to white.
    static int CountPixels(const QImage& image, const std::function<bool(QColor)>& match) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += match(image.pixelColor(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    static bool IsWhite(QColor c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; }
    static bool IsGrey(QColor c) {
        return c.red() > 150 && c.red() < 200 && c.red() == c.green() && c.green() == c.blue();
    }

private:
    std::shared_ptr<FragmentFeature> Fragment(int frames) const {
        auto fragment = std::make_shared<FragmentFeature>();
        for (const int frame : {0, frames}) {
            auto syllable = MakeSyllableFeature();
            syllable->notes.push_back(std::make_shared<NoteFeature>(frame, 0));
            syllable->phone_ids = {3};
            fragment->syllables.push_back(syllable);
        }
        fragment->SetPatternId(pattern->id);
        fragment->real_pos = pattern->real_pos();
        fragment->real_dur = pattern->real_dur();
        return fragment;
    }
};

}  // namespace quorvel::test
