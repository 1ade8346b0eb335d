#pragma once

#include <QIntValidator>

namespace quorvel {

// An integer validator whose repair always gives the upper bound: a field left
// empty, with a lone sign or with a digit past the range reads the top value.
class FixUpIntValidator : public QIntValidator {
    Q_OBJECT
public:
    FixUpIntValidator(int bottom, int top, QObject* parent);

    void fixup(QString& input) const override;
};

}  // namespace quorvel
