#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace quorvel {

// What every search field of the program shares, whatever its form looks like:
// the magnifier icon, the line edit's text and placeholder, ChangeText after
// every change of the text (listeners read Text), and Escape, which cancels a
// search by clearing it; on an empty field it goes on to the window.
class SearchBox : public QWidget {
    Q_OBJECT
public:
    QString Text() const;
    void SetPlaceholderText(const QString& text);
    QLineEdit* LineEdit() const { return line_edit_; }
    // Loads the magnifier again at the icon label's size and the current pixel ratio.
    void RefreshIcon();

signals:
    void ChangeText();

public slots:
    void OnTextChanged(const QString& text);

protected:
    explicit SearchBox(QWidget* parent);
    // The derived constructor hands over its form's icon and line edit; the text
    // is shown and announced once, before anyone can be connected.
    void AttachForm(QLabel* icon, QLineEdit* line_edit);
    // Restyles the field for a text before ChangeText goes out.
    virtual void ShowText(const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* icon_ = nullptr;
    QLineEdit* line_edit_ = nullptr;
};

}  // namespace quorvel
