#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "view/dialog/dialog_seams.h"

namespace quorvel::test {

// The desktop calls of the online dialogs, recorded instead of made: no browser
// opens, no program starts and the test program does not quit.
struct DesktopRecorder {
    struct Start {
        QString program;
        QStringList arguments;
    };

    DesktopRecorder() {
        DialogSeams& seams = DialogSeams::Get();
        seams.toast = [this](int level, const QString& text) { toasts.append({level, text}); };
        seams.open_web_page = [this](const QString& address) {
            pages.append(address);
            return true;
        };
        seams.start_detached = [this](const QString& program, const QStringList& arguments) {
            starts.append({program, arguments});
            return true;
        };
        seams.quit_application = [this] { ++quits; };
    }
    ~DesktopRecorder() { DialogSeams::Reset(); }

    QList<QPair<int, QString>> toasts;
    QStringList pages;
    QList<Start> starts;
    int quits = 0;
};

}  // namespace quorvel::test
