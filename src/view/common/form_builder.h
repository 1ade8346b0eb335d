#pragma once

#include <QHBoxLayout>
#include <QMargins>
#include <QWidget>

// The steps the hand-written designer forms repeat: a named child and a named
// horizontal layout. Object names are what style sheets and owners look up.
namespace quorvel::form {

template <typename W>
W* Child(QWidget* parent, const char* name) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    return widget;
}

inline QHBoxLayout* Layout(QWidget* owner, const char* name, int spacing, const QMargins& margins) {
    auto* layout = new QHBoxLayout(owner);
    layout->setObjectName(name);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

}  // namespace quorvel::form
