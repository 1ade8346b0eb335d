#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel {
class AISinger;
}

namespace quorvel::SingerListContract {

class ViewInterface : public BaseViewInterface {
public:
    // Builds the categories and one card per singer; once.
    virtual void SetSingerList(const QList<std::shared_ptr<AISinger>>& singers) = 0;
};

class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;

    // Keeps the favourites setting in step with the singer's flag.
    virtual void SaveSingerCollectState(const QString& singer_id) = 0;
};

}  // namespace quorvel::SingerListContract
