#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace quorvel {

class Ui_ItemShortCutKeyShow;

// One row of the shortcut list: the command's name on the left, its key caption
// on a small key cap on the right. It takes no input.
class ItemShortCutKeyShow : public QDialog {
    Q_OBJECT
public:
    ItemShortCutKeyShow(const QString& name, const QString& caption, QWidget* parent = nullptr);
    ~ItemShortCutKeyShow() override;

    const QString& name() const { return name_; }
    const QString& caption() const { return caption_; }

private:
    std::unique_ptr<Ui_ItemShortCutKeyShow> ui_;
    QString name_;
    QString caption_;
};

}  // namespace quorvel
