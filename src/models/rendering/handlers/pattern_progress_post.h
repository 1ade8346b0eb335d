#pragma once

#include <QList>
#include <QMap>
#include <memory>

#include <QtGlobal>

#include "works/bean/fragment_span.h"

namespace quorvel {

class SingPattern;

// Fragment spans worked out on the rendering thread, carried over to the
// patterns of the work on the GUI thread, which paints them.
class PatternProgressPost {
public:
    // The pattern's spans are replaced by `states`.
    void Replace(const std::weak_ptr<SingPattern>& pattern, const QMap<quint64, FragmentSpan>& states);
    // The pattern keeps its spans and these fragments are marked done.
    void Flag(const std::weak_ptr<SingPattern>& pattern, quint64 fragment_key);
    bool IsEmpty() const { return updates_.isEmpty(); }
    // Queues the changes to the application's thread; patterns gone by then are skipped.
    void Post();

private:
    struct Update {
        std::weak_ptr<SingPattern> pattern;
        bool replace = false;
        QMap<quint64, FragmentSpan> states;
        QList<quint64> flags;
    };
    Update& UpdateOf(const std::weak_ptr<SingPattern>& pattern);
    static void Apply(const QList<Update>& updates);

    QList<Update> updates_;
};

}  // namespace quorvel
