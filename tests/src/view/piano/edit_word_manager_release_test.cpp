/*
 * Opens the lyric editor on a note, releases the manager and checks that the editor is gone and
 * that later calls neither select an item nor add to `stack`.
 */
#include <QLineEdit>
#include <QPointer>

#include "piano_edit_fixture.h"

namespace quorvel::test {
namespace {

TEST_F(PianoEditTest, ReleaseDropsTheEditorAndLaterEditsDoNothing) {
    MakePattern(2);
    EditWordManager* manager = Singleton<EditWordManager>::Instance();
    manager->SetEditMode(true);
    manager->SetEditItem(host->ItemAt(0)->lyric_label());
    // Becomes null when the editor is destroyed, which a plain pointer could not show.
    QPointer<QLineEdit> editor = manager->editor();

    manager->Release();
    EXPECT_EQ(manager->editor(), nullptr);
    EXPECT_EQ(manager->current_item(), nullptr);
    EXPECT_EQ(host->ItemAt(0)->lyric_label()->proxy(), nullptr);
    // Deferred deletes wait for an event loop, so they are delivered by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());

    manager->SetEditItem(host->ItemAt(1)->lyric_label());
    EXPECT_EQ(manager->current_item(), nullptr);
    manager->SetEditMode(false);
    EXPECT_EQ(stack.count(), 0);
}

}  // namespace
}  // namespace quorvel::test
