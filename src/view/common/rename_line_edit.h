#pragma once

#include <QLineEdit>
#include <QString>

namespace quorvel {

// The in-place name editor a list row lays over its name label. It keeps the
// text it started with until FinishEdit takes the edited one, so Escape (which
// only hides and empties it) leaves the owner with the starting name.
class RenameLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit RenameLineEdit(QWidget* parent = nullptr);

    void StartEdit(const QString& text);
    void FinishEdit();
    QString KeptText() const { return kept_text_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString kept_text_;
};

}  // namespace quorvel
