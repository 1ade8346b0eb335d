#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QLineEdit;
namespace quorvel {

class Ui_QuorvelSearch;

// The dark search field of the start page: grey text while empty, white while
// something is typed; every change is announced with ChangeText.
class QuorvelSearch : public QWidget {
    Q_OBJECT
public:
    explicit QuorvelSearch(QWidget* parent = nullptr);
    ~QuorvelSearch() override;

    QString Text() const;
    void SetPlaceholderText(const QString& text);
    QLineEdit* LineEdit() const;

signals:
    void ChangeText();

public slots:
    void OnTextChanged(const QString& text);

protected:
    // The three looks of the line edit; a subclass may restyle it.
    virtual QString BaseStyle() const;
    virtual QString EmptyStyle() const;
    virtual QString FilledStyle() const;

private:
    std::unique_ptr<Ui_QuorvelSearch> ui_;
};

}  // namespace quorvel
