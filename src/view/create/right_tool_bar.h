#pragma once

#include <QWidget>

namespace quorvel {

// An empty side panel, kept as a registered type; nothing in the editor shows it.
class RightToolBar : public QWidget {
public:
    explicit RightToolBar(QWidget* parent = nullptr);
};

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::RightToolBar*)
