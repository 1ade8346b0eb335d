/*
 * Shows a fixed table of shortcuts as rows of a list. Rows turns each binding into the platform's
 * own key text and passes it through KeyCaption, which spaces out short captions. The constructor
 * calls FillList once, and that puts a widget on a disabled item for each row and adds one-pixel
 * items as separators. The separators are placed by row position, so inserting, removing or moving
 * a table row means adjusting kRowsBeforeSeparator too.
 */
#include "view/dialog/shortcut_key_show_dialog.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QListWidgetItem>
#include <QScrollBar>

#include <algorithm>
#include <initializer_list>

#include "ui_shortcut_key_show_dialog.h"
#include "view/common/command_keys.h"
#include "view/dialog/item_short_cut_key_show.h"

namespace quorvel {
namespace {

// After these rows (zero-based) the list has a separator.
constexpr std::initializer_list<int> kRowsBeforeSeparator = {1, 11, 16, 20, 24, 30};

// The spelling depends on the platform: the same binding can read "Ctrl+K" on Windows and "⌘K" on
// macOS. KeyCaption goes by length, so it leaves the first alone and splits the second.
QString Native(const QKeySequence& sequence) { return sequence.toString(QKeySequence::NativeText); }

// The first of a command's keys; empty when it has none.
QString First(const QList<QKeySequence>& keys) { return Native(keys.value(0)); }

// The platform's primary binding; empty when it has none.
QString Standard(QKeySequence::StandardKey key) { return First(QKeySequence::keyBindings(key)); }

// For a key without modifiers, such as "Q" or "F1".
QString Key(int key) { return Native(QKeySequence(key)); }

// The modifier's own text ("Ctrl+" and the like) followed by a letter.
QString WithModifier(Qt::Modifier modifier, const char* letter) {
    // The modifier's text already ends in its joiner, if the platform uses one. The letter is
    // appended as written, so it has to be given in upper case to match the other captions.
    return Native(QKeySequence(modifier)) + QLatin1String(letter);
}

// The bar is 16 pixels wide and the handle has 4 pixels of margin on both sides, which leaves 8;
// the radius of 4 therefore rounds its ends fully. The zero-height line controls remove the arrow
// buttons.
const char kScrollBarStyle[] =
    "QScrollBar:vertical{width:16px;background:#24282C;border:none;margin:0px;}"
    "QScrollBar::handle:vertical{background:#535659;border-radius:4px;min-height:20px;margin:0px 4px;}"
    "QScrollBar::handle:vertical:hover{background:#6F7274;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}";

}  // namespace

// Takes no parent: RunOwnWindow in the prompt seams attaches one afterwards and then runs the
// dialog.
ShortcutKeyShowDialog::ShortcutKeyShowDialog() : ui_(std::make_unique<Ui_ShortcutKeyShowDialog>()) {
    ui_->setupUi(this);
    setWindowTitle(tr("快捷键"));
    setAttribute(Qt::WA_DeleteOnClose);
    QListWidget* list = ui_->list_widget;
    list->verticalScrollBar()->setStyleSheet(QString::fromLatin1(kScrollBarStyle));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Scrolling by item would count a one-pixel separator as a full step, like a 22-pixel row.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    FillList();
}

// Defined here because the unique_ptr needs the complete Ui type, which the header only declares.
ShortcutKeyShowDialog::~ShortcutKeyShowDialog() = default;

// The list passes Return on to its window, which finds no default button.
void ShortcutKeyShowDialog::keyPressEvent(QKeyEvent* event) {
    if (IsReturnKey(event->key())) {
        accept();
        return;
    }
    // The base class still needs the other keys; it closes the dialog on Escape.
    QDialog::keyPressEvent(event);
}

QString ShortcutKeyShowDialog::KeyCaption(const QString& caption) {
    const QChar cr(u'\r');
    // The size counts characters, not keys. "F1" becomes F, return, 1, while "Q" and "Ctrl+K" pass
    // unchanged. The delete row's ready-made caption has ten characters with its returns, so it is
    // not split again.
    switch (caption.size()) {
    case 0:
        return tr("暂无");
    case 2:
        return caption.left(1) + cr + caption.mid(1);
    case 3:
        return caption.left(1) + cr + caption.mid(1, 1) + cr + caption.mid(2);
    case 5:
        // The last two characters stay together: "ABCDE" becomes A, B, C and DE on four lines.
        return caption.left(1) + cr + caption.mid(1, 1) + cr + caption.mid(2, 1) + cr + caption.mid(3);
    default:
        return caption;
    }
}

QList<ShortcutKeyShowDialog::Row> ShortcutKeyShowDialog::Rows() {
    // Joined by hand with the arrow keys below, for example "Shift+" and "Up".
    const QString shift = Native(QKeySequence(Qt::SHIFT));
    // Captions are still raw here. A standard key the platform leaves unbound, such as Quit on
    // Windows, gives an empty text that the loop below turns into the "暂无" caption.
    const QList<Row> table = {
        {tr("虚拟键盘"), WithModifier(Qt::CTRL, "K")},
        {tr("MIDI录制"), Key(Qt::Key_0)},
        {tr("删除"), QStringLiteral("back\r/\rdel")},
        {tr("撤销"), Standard(QKeySequence::Undo)},
        {tr("恢复"), First(RedoKeys())},
        {tr("复制"), Standard(QKeySequence::Copy)},
        {tr("粘贴"), Standard(QKeySequence::Paste)},
        {tr("克隆"), WithModifier(Qt::CTRL, "D")},
        {tr("剪切"), Standard(QKeySequence::Cut)},
        {tr("分割"), WithModifier(Qt::CTRL, "E")},
        {tr("全选"), Standard(QKeySequence::SelectAll)},
        {tr("取消选择"), Standard(QKeySequence::Cancel)},
        {tr("新建工程"), WithModifier(Qt::CTRL, "N")},
        {tr("打开工程"), WithModifier(Qt::CTRL, "O")},
        {tr("保存"), Standard(QKeySequence::Save)},
        {tr("另存为"), First(SaveAsKeys())},
        {tr("退出工程/软件"), Standard(QKeySequence::Quit)},
        {tr("选中"), Key(Qt::Key_F1)},
        {tr("画笔"), Key(Qt::Key_F2)},
        {tr("橡皮"), Key(Qt::Key_F3)},
        // The piano roll's tool, not the edit menu's 分割 above.
        {tr("分割工具"), Key(Qt::Key_F4)},
        {tr("添加换气"), Key(Qt::Key_V)},
        {tr("升八度"), shift + Key(Qt::Key_Up)},
        {tr("降八度"), shift + Key(Qt::Key_Down)},
        {tr("吸附"), Key(Qt::Key_AsciiTilde)},
        {tr("1/4 音符"), Key(Qt::Key_1)},
        {tr("1/8 音符"), Key(Qt::Key_2)},
        {tr("1/16 音符"), Key(Qt::Key_3)},
        {tr("1/32 音符"), Key(Qt::Key_4)},
        {tr("1/64 音符"), Key(Qt::Key_5)},
        {tr("1/128 音符"), Key(Qt::Key_6)},
        {tr("音高调节"), Key(Qt::Key_Q)},
        {tr("音素调节"), Key(Qt::Key_W)},
        {tr("参数调节"), Key(Qt::Key_E)},
    };
    QList<Row> rows;
    rows.reserve(table.size());
    for (const Row& row : table) {
        rows.append({row.first, KeyCaption(row.second)});
    }
    return rows;
}

void ShortcutKeyShowDialog::FillList() {
    QListWidget* list = ui_->list_widget;
    const auto add_item = [list](const QSize& size) {
        // Constructing the item with the list appends it and gives the list ownership, so the
        // order of the calls is the display order.
        auto* item = new QListWidgetItem(list);
        item->setSizeHint(size);
        // Rows are read, never selected or highlighted.
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        return item;
    };
    const QList<Row> rows = Rows();
    for (int i = 0; i < rows.size(); ++i) {
        QListWidgetItem* item = add_item(QSize(240, 22));
        // Built on its own: the list takes it over, and a row made inside the
        // styled list would be polished twice.
        list->setItemWidget(item, new ItemShortCutKeyShow(rows.at(i).first, rows.at(i).second));
        // i counts table rows, not list items, so separators already added do not shift it. After
        // row 1 the separator becomes list item 2, and row 2 becomes list item 3.
        if (std::find(kRowsBeforeSeparator.begin(), kRowsBeforeSeparator.end(), i) != kRowsBeforeSeparator.end()) {
            add_item(QSize(240, 1));
        }
    }
}

}  // namespace quorvel
