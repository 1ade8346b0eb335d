#pragma once

#include <QShortcut>
#include <QSignalSpy>
#include <QWidget>

namespace quorvel::test {

// The editor window's transport keys as its tool bar binds them: Space and 0,
// application-wide, on `owner`, each with a count of its firings. What is open
// over the window must keep them from firing behind it.
struct WindowTransportKeys {
    explicit WindowTransportKeys(QWidget* owner) : play(QKeySequence(Qt::Key_Space), owner),
                                                   record(QKeySequence(Qt::Key_0), owner) {
        play.setContext(Qt::ApplicationShortcut);
        record.setContext(Qt::ApplicationShortcut);
    }

    QShortcut play;
    QShortcut record;
    QSignalSpy played{&play, &QShortcut::activated};
    QSignalSpy recorded{&record, &QShortcut::activated};
};

}  // namespace quorvel::test
