#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <memory>

namespace quorvel {

class Ui_MaterialDataItem;
class MaterialItemBtn;
class MaterialItemProgress;
struct MaterialData;

// One row of the material library: an accompaniment ("beat", layout flag true)
// or a rhythm pattern ("flow", false). It reports presses, preview requests and
// seeks to the panel, and puts the downloaded material into the work by double
// click or by a drag onto the track view.
class MaterialDataItem : public QWidget {
    Q_OBJECT
public:
    // The row's size: accompaniments at least this wide, rhythm patterns exactly.
    static constexpr int kBeatRowWidth = 502;
    static constexpr int kFlowRowWidth = 485;
    static constexpr int kRowHeight = 44;
    // A double click left of this x lands on the button's cell.
    static constexpr int kButtonCellRight = 40;
    static constexpr int kTitleWidth = 84;
    static constexpr int kAuthorWidth = 86;

    MaterialDataItem(std::shared_ptr<MaterialData> material, bool is_beat_layout, QWidget* parent = nullptr);
    // The size hint of a row of that layout, known before any row is made.
    static QSize RowSize(bool is_beat_layout);
    ~MaterialDataItem() override;

    void SetPlaying(bool playing);
    void SetProgress(int position, int duration);
    void SetSelected(bool selected);
    void UpdateStyle();

    const std::shared_ptr<MaterialData>& material() const { return material_; }
    bool is_beat_layout() const { return is_beat_layout_; }
    bool selected() const { return selected_; }
    bool hovered() const { return hovered_; }
    // The body's background colour of the current look.
    QString BodyColor() const;
    MaterialItemBtn* button() const;
    MaterialItemProgress* progress() const;
    // The file the double click and the drag put into the work.
    QString ImportFilePath() const;

    // The texts a row shows.
    static QString TempoText(float bpm);
    static QString SegmentsText(const QList<int>& segments);

    QSize sizeHint() const override;

signals:
    void SelectChanged(quorvel::MaterialDataItem* item);
    void PlayStatus(quorvel::MaterialDataItem* item, bool play, QString path);
    void PosChanged(float radio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    void Press(Qt::MouseButton button, const QPointF& position);
    void StartDrag(const QPoint& at);

    std::unique_ptr<Ui_MaterialDataItem> ui_;
    std::shared_ptr<MaterialData> material_;
    bool is_beat_layout_;
    bool hovered_ = false;
    bool selected_ = false;
    bool downloaded_ = false;
    QPointF press_position_;
};

}  // namespace quorvel
