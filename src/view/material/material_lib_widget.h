#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

#include "view/material/material_lib_contract.h"

class QAudioOutput;
class QButtonGroup;
class QListWidget;
class QListWidgetItem;
class QMediaPlayer;

namespace quorvel {

class Ui_MaterialLibWidget;
class LazyRowWidgets;
class MaterialDataItem;
class MaterialLibPresenter;
class SingerSearchWidget;

// The material library panel "素材库": the accompaniments and the rhythm
// patterns in two lists under a tab switch, a search over both, one preview at
// a time and one selected row across both lists.
class MaterialLibWidget : public QWidget, public MaterialLibContract::ViewInterface {
    Q_OBJECT
public:
    using RowFilter = std::function<bool(QListWidgetItem* item, const MaterialData& material)>;

    explicit MaterialLibWidget(QWidget* parent = nullptr);
    ~MaterialLibWidget() override;

    void InitView() override;
    void InitData() override;
    void LoadAccompaniments(const QList<std::shared_ptr<MaterialData>>& materials) override;
    void LoadRhythmPatterns(const QList<std::shared_ptr<MaterialData>>& materials) override;
    void ShowListFailure(bool failed) override;

    static bool MatchSearchText(const MaterialData& material, const QString& text);

    QSize sizeHint() const override;

    QListWidget* accompaniment_list() const { return beat_list_; }
    QListWidget* rhythm_pattern_list() const { return flow_list_; }
    // The material a list item lists; null for the header and attribution rows.
    static const MaterialData* MaterialOf(QListWidgetItem* item);
    // The material row of a list item, made now when it has none yet (rows are
    // made as they come into view); null for the header and attribution rows.
    MaterialDataItem* RowOf(QListWidgetItem* item) const;
    SingerSearchWidget* search_widget() const;
    MaterialDataItem* selected_row() const;
    MaterialDataItem* current_row() const;
    QMediaPlayer* player() const { return player_; }
    // The words in the list area after a failed list request; hidden otherwise.
    QWidget* list_failure_label() const;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void SelectChanged(quorvel::MaterialDataItem* item);
    void PlayStatusChanged(quorvel::MaterialDataItem* item, bool play, QString path);
    void PlayPosChanged(float radio);
    void SearchTextChanged();

private:
    void InitPlayer();
    void ShowTab(int id);
    void AppendRows(QListWidget* list, const QList<std::shared_ptr<MaterialData>>& materials);
    QWidget* MakeRow(QListWidgetItem* item, QListWidget* list);
    LazyRowWidgets* RowsOf(const QListWidget* list) const;
    bool PassesFilters(QListWidgetItem* item, const MaterialData& material) const;
    void FilterList(QListWidget* list);
    // The preview the player could not play ends like one that reached its end.
    void StopUnplayablePreview();
    void WidenDockToRows();

    std::unique_ptr<Ui_MaterialLibWidget> ui_;
    MaterialLibPresenter* presenter_;
    QListWidget* beat_list_ = nullptr;
    QListWidget* flow_list_ = nullptr;
    LazyRowWidgets* beat_rows_ = nullptr;
    LazyRowWidgets* flow_rows_ = nullptr;
    QButtonGroup* tabs_ = nullptr;
    QPointer<MaterialDataItem> selected_row_;
    QPointer<MaterialDataItem> current_row_;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_output_ = nullptr;
    std::map<int, RowFilter> filters_;
    QString search_text_;
};

}  // namespace quorvel
