#pragma once

#include <QObject>
#include <QString>
#include <Qt>

class QLabel;

namespace quorvel {

// A label's text shortened with "…" to the label's width, fitted again at each
// resize or font change, and whole in the label's tool tip: a long folder or
// name stays readable instead of being cut off at the box's edge. Owned by the
// label.
class ElidedLabelText : public QObject {
public:
    ElidedLabelText(QLabel* label, Qt::TextElideMode mode);

    void SetText(const QString& text);
    // The whole text, whatever the label shows of it.
    const QString& text() const { return text_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fit();

    QLabel* label_;
    Qt::TextElideMode mode_;
    QString text_;
};

}  // namespace quorvel
