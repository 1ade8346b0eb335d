#pragma once

#include <QStringList>

#include "track_view_fixture.h"
#include "view/common/dialog_seams.h"

namespace quorvel::test {

// The track view with the editor's seams in the test's hands: toasts are
// written down, the piano roll's note probe answers "nothing selected", and the
// shared clipboard starts empty of patterns.
class TrackSeamsTest : public TrackViewTest {
protected:
    void SetUp() override {
        TrackViewTest::SetUp();
        DialogSeams::Get().toast = [this](int level, const QString& text) { toasts.append({level, text}); };
        clipboard()->SetNoteSelectionProbe([] { return false; });
        clipboard()->CopyTracks({});
    }
    void TearDown() override {
        DialogSeams::Reset();
        clipboard()->SetNoteSelectionProbe(nullptr);
        clipboard()->set_focus_type(kClipNone);
        TrackViewTest::TearDown();
    }

    static QvClipBoard* clipboard() { return Singleton<QvClipBoard>::Instance(); }
    QString LastToast() const { return toasts.isEmpty() ? QString() : toasts.last().second; }

    QList<std::pair<int, QString>> toasts;
};

}  // namespace quorvel::test
