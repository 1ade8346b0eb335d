/*
 * Puts a live tool bar on top of the facade's test work and catches what the bar sends out. The
 * routes to the fader and the dialogs run through shared seams, which SetUp copies and partly
 * replaces before the bar is built and TearDown puts back once the bar is gone. Toasts, levels,
 * export requests and undo commands land in plain members, which a test reads after working the
 * widgets through the name-based helpers.
 */
#pragma once

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QUndoCommand>

#include <memory>
#include <vector>

#include "../../audio_facade/facade_fixture.h"
#include "../common/common_widgets_test_support.h"
#include "models/service/undo_module_service.h"
#include "view/create/top_bar_seams.h"
#include "view/create/top_tool_bar.h"
#include "view/common/dialog_seams.h"
#include "view/common/menu_set_beat.h"

namespace quorvel::test {

// The tool bar with its toasts and loading indicator written down instead of shown.
class RecordingTopToolBar : public TopToolBar {
public:
    struct Toast {
        int level;
        QString text;
        bool operator==(const Toast& other) const { return level == other.level && text == other.text; }
    };

    void ShowToast(const QString& text, int level) override { toasts.push_back({level, text}); }
    void ShowLoading() override { ++loading_shown; }
    void HideLoading() override { ++loading_hidden; }

    std::vector<Toast> toasts;
    int loading_shown = 0;
    int loading_hidden = 0;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints level 3 with
// the text abc as 3:abc instead of raw bytes.
inline void PrintTo(const RecordingTopToolBar::Toast& toast, std::ostream* out) {
    *out << toast.level << ":" << toast.text.toStdString();
}

// A shown tool bar over the facade's test work, with the master fader and the
// export dialog replaced by recorders and every pushed command kept.
class TopToolBarTest : public FacadeTest {
protected:
    struct OpenedExport {
        QWidget* parent;
        QString tag_path;
        QString id;
        QString result;
    };

    void SetUp() override {
        FacadeTest::SetUp();
        saved_bar_seams = TopBarSeams::Get();
        saved_dialog_seams = DialogSeams::Get();
        // Set before the bar is built, so that InitView already gets this widget. Once it sits in
        // the bar's widget tree Qt deletes it with the bar, and the pointer kept here only
        // identifies it.
        TopBarSeams::Get().create_master_fader = [this] {
            fader = new QWidget();
            return fader;
        };
        TopBarSeams::Get().set_master_level = [this](QWidget* target, float left, float right) {
            EXPECT_EQ(target, fader);
            levels.emplace_back(left, right);
        };
        TopBarSeams::Get().open_export_audio_dialog = [this](QWidget* parent, const QString& tag_path,
                                                             const QString& id, const QString& result) {
            opened.push_back({parent, tag_path, id, result});
        };
        // The service is a singleton and outlives the fixture; the receiver member ends the
        // connection with it. The raw pointer passes into a unique_ptr, so the fixture owns each
        // command it catches.
        QObject::connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand, &receiver,
                         [this](QUndoCommand* command) { pushed.emplace_back(command); });
        bar = std::make_unique<RecordingTopToolBar>();
        bar->InitView();
        bar->InitData();
        bar->show();
        bar->activateWindow();
        // Focus and key checks need an active window. A fatal failure in SetUp keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    }

    void TearDown() override {
        // The bar goes first, while the seams it was built with are still in place, and the
        // commands go before the base fixture is taken down.
        bar.reset();
        pushed.clear();
        // The recorders capture this, so left in the shared seams they could be called after the
        // fixture is destroyed.
        TopBarSeams::Get() = saved_bar_seams;
        DialogSeams::Get() = saved_dialog_seams;
        FacadeTest::TearDown();
    }

    // A wrong name or type fails the test without stopping it, and the caller then holds a null
    // pointer.
    template <typename Widget>
    Widget* Child(const char* name) const {
        auto* widget = bar->findChild<Widget*>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPushButton* Button(const char* name) const { return Child<QPushButton>(name); }
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(name); }
    QTimeEdit* TimeEdit(const char* name) const { return Child<QTimeEdit>(name); }

    // Replaces an editor's text by typing, as a user does.
    static void Type(QWidget* editor, const QString& text) {
        editor->setFocus();
        // Selecting everything first makes the typed keys replace the old text instead of joining
        // it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }

    // A click on the time signature, then 自定义 in its menu: the field takes typing.
    void StartCustomBeat() {
        QTest::mouseClick(Edit("beat_edit"), Qt::LeftButton);
        auto* menu = bar->findChild<MenuSetBeat*>();
        ASSERT_NE(menu, nullptr);
        QAction* custom = nullptr;
        for (QAction* action : menu->actions()) {
            custom = action->text() == QStringLiteral("自定义") ? action : custom;
        }
        ASSERT_NE(custom, nullptr);
        custom->trigger();
        menu->close();
        // Flushes pending deletions, so that a closed menu waiting for its deletion is not what
        // findChild returns on the next call.
        test::RunDeferredDeletes();
    }

    // Counts by dynamic_cast, so commands of a derived class count as well.
    template <typename Command>
    int PushedOf() const {
        int count = 0;
        for (const auto& command : pushed) {
            count += dynamic_cast<Command*>(command.get()) != nullptr ? 1 : 0;
        }
        return count;
    }

    TopBarSeams saved_bar_seams;
    DialogSeams saved_dialog_seams;
    QObject receiver;
    std::vector<std::unique_ptr<QUndoCommand>> pushed;
    QWidget* fader = nullptr;
    std::vector<std::pair<float, float>> levels;
    std::vector<OpenedExport> opened;
    std::unique_ptr<RecordingTopToolBar> bar;
};

}  // namespace quorvel::test
