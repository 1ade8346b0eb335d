#pragma once

#include <memory>

#include "view/common/search_box.h"

namespace quorvel {

class Ui_SingerSearchWidget;

// The singer library's search field ("搜索歌手"); the material library uses it
// too, with its own placeholder texts.
class SingerSearchWidget : public SearchBox {
    Q_OBJECT
public:
    explicit SingerSearchWidget(QWidget* parent = nullptr);
    ~SingerSearchWidget() override;

private:
    std::unique_ptr<Ui_SingerSearchWidget> ui_;
};

}  // namespace quorvel
