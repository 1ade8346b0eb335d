#include "view/create/hosted_areas.h"

#include <QCloseEvent>
#include <QWidget>

#include "models/account/user_account.h"
#include "util/singleton.h"

namespace quorvel {

namespace {

QWidget* DarkPlaceholder(QWidget* parent, const char* object_name) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(object_name));
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setStyleSheet(QStringLiteral("background-color:#1C1F22;"));
    return widget;
}

ClipBoardOperations* clipboard_override = nullptr;

}  // namespace

namespace hosted_areas {

QWidget* CreateTrackArea(QWidget* parent) { return DarkPlaceholder(parent, "track_area"); }

PianoAreaParts CreatePianoArea(QWidget* parent) {
    PianoAreaParts parts;
    parts.area = DarkPlaceholder(parent, "piano_area");
    parts.area->setMinimumHeight(120);
    parts.title_bar = new QWidget(parent);
    parts.title_bar->setObjectName(QStringLiteral("piano_header"));
    return parts;
}

QDialog* CreateKeyboardPiano(QWidget* parent) { return new KeyboardPianoPlaceholder(parent); }

QWidget* CreateTopToolBar() {
    QWidget* bar = DarkPlaceholder(nullptr, "quorvel__TopToolBar");
    bar->setStyleSheet(QStringLiteral("background-color:#25282B;"));
    return bar;
}

// The side panels keep a panel's width, so their docks and guide rectangles show.
static QWidget* SidePanelPlaceholder(QWidget* parent, const char* object_name) {
    QWidget* panel = DarkPlaceholder(parent, object_name);
    panel->setMinimumWidth(250);
    return panel;
}

QWidget* CreateSingerPanel(QWidget* parent) { return SidePanelPlaceholder(parent, "quorvel__SingerListWidget"); }
QWidget* CreateChatPanel(QWidget* parent) { return SidePanelPlaceholder(parent, "quorvel__ChatWidget"); }
QWidget* CreateMaterialPanel(QWidget* parent) { return SidePanelPlaceholder(parent, "quorvel__MaterialLibWidget"); }

bool HasRapSinger() { return false; }

bool HasChatCharacters() { return !Singleton<UserAccount>::Instance()->chatters().isEmpty(); }

QRect MarkGuideRect(QWidget* track_area) {
    return track_area != nullptr ? QRect(track_area->mapToParent(QPoint(0, 0)), QSize(24, 24)) : QRect();
}

}  // namespace hosted_areas

KeyboardPianoPlaceholder::KeyboardPianoPlaceholder(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("quorvel__KeyboardPiano"));
    setWindowTitle(QStringLiteral("KeyboardPiano"));
    setStyleSheet(QStringLiteral("background-color:#1C1F22;"));
    resize(800, 160);
}

void KeyboardPianoPlaceholder::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    emit KeyboardHide();
}

ClipBoardOperations* ClipBoardOperations::Instance() {
    static ClipBoardOperations idle;
    return clipboard_override != nullptr ? clipboard_override : &idle;
}

void ClipBoardOperations::SetInstance(ClipBoardOperations* clipboard) { clipboard_override = clipboard; }

}  // namespace quorvel
