#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QGridLayout;
class QMenu;
namespace quorvel {

class Ui_CustomColorActionWidget;

// The colour picker at the foot of a track header's menu: one swatch grid per
// palette scheme, four swatches a row, the track's colour ticked, and a button
// that asks the owner for a fuller colour choice.
class CustomColorActionWidget : public QWidget {
    Q_OBJECT
public:
    // The swatches of the track colour palette's two schemes.
    CustomColorActionWidget(const QString& current_color, QMenu* parent);
    CustomColorActionWidget(const QString& current_color, QMenu* parent, const QStringList& scheme1_colors,
                            const QStringList& scheme2_colors);
    ~CustomColorActionWidget() override;

    static QString ColorRadioStyle(const QString& color);

    QButtonGroup* scheme1_group() const { return scheme1_group_; }
    QButtonGroup* scheme2_group() const { return scheme2_group_; }

signals:
    void changeColor(QString color);
    void clickMore();

private:
    void FillSchemeGrid(QGridLayout* grid, QButtonGroup* group, const QStringList& colors, const QString& current);

    std::unique_ptr<Ui_CustomColorActionWidget> ui_;
    QButtonGroup* scheme1_group_ = nullptr;
    QButtonGroup* scheme2_group_ = nullptr;
    const QStringList scheme1_colors_;
    const QStringList scheme2_colors_;
};

}  // namespace quorvel
