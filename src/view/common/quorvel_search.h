#pragma once

#include <QString>

#include <memory>

#include "view/common/search_box.h"

namespace quorvel {

class Ui_QuorvelSearch;

// The dark search field of the start page: grey text while empty, white while
// something is typed; every change is announced with ChangeText.
class QuorvelSearch : public SearchBox {
    Q_OBJECT
public:
    explicit QuorvelSearch(QWidget* parent = nullptr);
    ~QuorvelSearch() override;

protected:
    void ShowText(const QString& text) override;
    // The three looks of the line edit; a subclass may restyle it.
    virtual QString BaseStyle() const;
    virtual QString EmptyStyle() const;
    virtual QString FilledStyle() const;

private:
    std::unique_ptr<Ui_QuorvelSearch> ui_;
};

}  // namespace quorvel
