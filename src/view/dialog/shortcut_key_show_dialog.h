#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QKeyEvent;

namespace quorvel {

class Ui_ShortcutKeyShowDialog;

// The read-only list of the editor's keyboard shortcuts, grouped by thin
// separators. Built once from a fixed table; framed, deleted when closed.
class ShortcutKeyShowDialog : public QDialog {
    Q_OBJECT
public:
    using Row = QPair<QString, QString>;  // function name, key caption

    ShortcutKeyShowDialog();
    ~ShortcutKeyShowDialog() override;

    // The rows in display order, captions already spread out.
    static QList<Row> Rows();
    // A key cap shows short captions spread out: a carriage return between the
    // characters of 2 and 3 character captions and after each of the first three
    // of a 5 character caption; an empty caption (no binding here) reads "暂无".
    static QString KeyCaption(const QString& caption);

protected:
    // Return and Enter close the list: it has no button QDialog could press.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillList();

    std::unique_ptr<Ui_ShortcutKeyShowDialog> ui_;
};

}  // namespace quorvel
